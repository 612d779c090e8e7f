#include "nesting/uNestEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "nesting/uNestContacts.h"
#include "nesting/uNestImprove.h"
#include "nesting/uNestSheetPhase.h"
#include "nesting/uNestSheets.h"
#include "nesting/uNestTolerances.h"

namespace lumar {

namespace {

struct TRun {
  TNestPhase Phase;
  int Variant;
  int Repair;
};

constexpr TRun kSchedule[] = {
    {npFastPlacement, 0, 0},    {npContourPlacement, 4, 0}, {npContourPlacement, 6, 0}, {npFineCompletion, 6, 1},
    {npLocalRepair, 6, 2},      {npLocalRepair, 6, 3},      {npLocalRepair, 6, 4},
};

// A run's budget from the budget that remains. The fast run may take a third, at most 8 s or
// 10 ms a part, whichever is more, so large jobs are not left to the slower contact runs.
// The second contact run only starts with parts left over, so it leaves half for the repair
// runs that keep the best layout and retry the rest, and these share what remains, each at
// most 12 s.
double RunTimeLimit(int run, double remaining, std::size_t parts) {
  switch (run) {
    case 0: return std::max(1.0, std::min(remaining / 3, std::max(8.0, 0.01 * static_cast<double>(parts))));
    case 1: return std::max(1.0, remaining * 0.6);
    case 2: return std::max(1.0, remaining / 2);
    default: return std::max(1.0, std::min(remaining / (7 - run), 12.0));
  }
}

constexpr double kImproveReserve = 0.25;

std::string ThreeDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  const std::string& separator = EngineOptions().DecimalSeparator;
  if (const auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

// Width times height of the rectangle from (0, 0) that holds every placed region.
double OccupiedArea(const TNestResult& layout) {
  double width = 0;
  double height = 0;
  for (const TNestPlacement& p : layout.Placements) {
    const TBoundsD b = RegionBounds(p.Geometry);
    width = std::max(width, b.MaxX);
    height = std::max(height, b.MaxY);
  }
  return width * height;
}

}  // namespace

double UsedHeight(const TNestResult& Layout) {
  double height = 0;
  for (const TNestPlacement& p : Layout.Placements) height = std::max(height, RegionBounds(p.Geometry).MaxY);
  return height;
}

bool BetterLayout(const TNestResult& Candidate, const TNestResult& Best) {
  if (Candidate.Settings.SheetLimit > 1) return BetterSheetLayout(Candidate, Best);
  if (Candidate.Placements.size() != Best.Placements.size()) return Candidate.Placements.size() > Best.Placements.size();
  if (Candidate.UsagePercent > Best.UsagePercent + kUsageTieTolerancePercent) return true;
  if (std::fabs(Candidate.UsagePercent - Best.UsagePercent) > kUsageTieTolerancePercent) return false;
  return OccupiedArea(Candidate) < OccupiedArea(Best);
}

TNestResult CalculateNest(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                          const TNestCancel& Cancel, const TNestProgress& Progress,
                          const TNestPhaseProgress& PhaseProgress) {
  TNestJobOptions options;
  options.Improve = false;
  return CalculateNest(Parts, Settings, options, Cancel, Progress, PhaseProgress);
}

TNestResult CalculateNest(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                          const TNestJobOptions& Options, const TNestCancel& Cancel, const TNestProgress& Progress,
                          const TNestPhaseProgress& PhaseProgress) {
  ValidateNestSettings(Settings);
  ValidatePartRotations(Parts, Settings);
  const auto start = std::chrono::steady_clock::now();
  const TNestClock clock = Options.Clock ? Options.Clock : TNestClock([start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  const auto elapsed = [&] { return clock(); };
  TNestResult result;
  std::unique_ptr<TNestContactCache> contacts;
  std::unique_ptr<TNestContactCache> fine_contacts;
  const TNestShapes shapes(Parts, Settings, Cancel);

  // Budgets follow the work done, not the clock, so a job that ends before its time limit
  // gives the same layout on any machine; the clock only ends the job.
  double spent = 0;
  // With parts left out after the fast run, the improvement phase (when on) keeps a quarter
  // of the time that remains: it adds left-over parts without tearing the layout down.
  double reserve = 0;
  bool chosen_run_ran_out = false;
  // With several sheets every part usually finds a place in the first run: the runs go on to
  // find a layout on fewer sheets. The repair runs rebuild one sheet from a seed; they are
  // left to one-sheet jobs.
  const bool sheets = Settings.SheetLimit > 1;
  double first_run_work = 0;
  for (int run = 0; run < 7; ++run) {
    const TRun& schedule = kSchedule[run];
    if (sheets && schedule.Repair > 0) break;
    if (Cancel && Cancel()) throw ENestCancelled(NestCancelledText);
    if (run == 1 && Options.Improve) reserve = kImproveReserve * (Settings.TimeLimitSeconds - spent);
    const double remaining = Settings.TimeLimitSeconds - spent - reserve;
    if (run > 0 && (remaining < 1 || elapsed() >= Settings.TimeLimitSeconds)) break;
    TNestSettings run_settings = Settings;
    run_settings.TimeLimitSeconds = RunTimeLimit(run, remaining, Parts.size());
    // Every part on a sheet already: a contact run is worth trying on fewer sheets only while
    // it costs no more than twice the first run (at least 2 s); longer, it leaves the time to
    // the improvement phase, which moves parts between sheets.
    if (sheets && run > 0 && result.Unplaced.empty())
      run_settings.TimeLimitSeconds = std::min(run_settings.TimeLimitSeconds, std::max(2.0, 2 * first_run_work));

    TNestContactCache* active = nullptr;
    if (schedule.Variant >= 4) {
      if (!contacts) contacts = std::make_unique<TNestContactCache>(Parts, Settings, kCoarseCandidateToleranceMM);
      active = contacts.get();
      if (schedule.Repair == 1) {
        fine_contacts = std::make_unique<TNestContactCache>(Parts, Settings, kFineCandidateToleranceMM);
        active = fine_contacts.get();
      }
    }
    if (PhaseProgress) PhaseProgress(schedule.Phase);

    TPassClock pass_clock{clock, Settings.TimeLimitSeconds, 0};
    TNestResult current = CalculateNestPass(Parts, shapes, run_settings, Cancel, Progress, schedule.Variant, active,
                                            schedule.Repair, result, PhaseProgress, pass_clock);
    spent += pass_clock.Work;
    if (run == 0) first_run_work = pass_clock.Work;

    if (EngineOptions().JobTestLines) {
      std::cout << "Search " << run + 1 << ": " << current.Placements.size() << "/" << Parts.size() << "; seconds "
                << ThreeDecimals(current.ElapsedSeconds) << "\r\n" << std::flush;
      if (active)
        std::cout << "NFP templates: " << active->TemplateCount() << "; pairs: " << active->PairCount() << "\r\n" << std::flush;
    }

    if (schedule.Variant == 0 || BetterLayout(current, result)) {
      result = std::move(current);
      chosen_run_ran_out = result.TimeLimitReached;
    }
    if (result.Unplaced.empty() && !sheets) break;
  }

  contacts.reset();
  fine_contacts.reset();
  if (Options.Improve && elapsed() < Settings.TimeLimitSeconds) {
    result.Settings = Settings;
    result = sheets ? ImproveSheets(Parts, Settings, result, Options, clock, Cancel)
                    : ImproveLayout(Parts, shapes, Settings, result, Options, clock, Cancel);
  }

  result.Settings = Settings;
  result.ElapsedSeconds = elapsed();
  // Parts stayed out because time ran out: the job's, or the budget of the run that made the
  // layout (the layout may come from a run that stopped at its own share of the time).
  result.TimeLimitReached = !result.Unplaced.empty() &&
                            (result.ElapsedSeconds >= Settings.TimeLimitSeconds || chosen_run_ran_out ||
                             result.Improvement.Stop == isTimeLimit);
  return result;
}

}  // namespace lumar
