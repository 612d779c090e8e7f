#include "nesting/uNestEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "nesting/internal/uNestContacts.h"
#include "nesting/internal/uNestImprove.h"
#include "nesting/internal/uNestPass.h"
#include "nesting/internal/uNestRanking.h"
#include "nesting/internal/uNestSheetPhase.h"
#include "nesting/uNestSheets.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar {

namespace {

// A run's budget from the budget that remains: Times / Over of it, at most CapSeconds or
// CapPerPart seconds a part, whichever is more, and at least 1 s.
struct TBudgetRule {
  double Times;
  double Over;
  double CapSeconds;
  double CapPerPart;

  double Seconds(double remaining, std::size_t parts) const {
    const double cap = std::max(CapSeconds, CapPerPart * static_cast<double>(parts));
    return std::max(1.0, std::min(remaining * Times / Over, cap));
  }
};

constexpr double kNoCap = std::numeric_limits<double>::infinity();

// One run of the driver. CacheTolerance is the contact cache's outline tolerance (mm), 0 for
// a run without contacts; runs of one tolerance share one cache. SetsImproveReserve: with
// parts left out after the runs before it, the improvement phase's reserve is set aside from
// this run on.
struct TRun {
  TNestPhase Phase;
  TPassVariant Variant;
  int Repair;
  TBudgetRule Budget;
  double CacheTolerance;
  bool SetsImproveReserve;
};

// The fast run may take a third, at most 8 s or 10 ms a part, whichever is more, so large jobs
// are not left to the slower contact runs. The second contact run only starts with parts left
// over, so it leaves half for the repair runs that keep the best layout and retry the rest, and
// these share what remains, each at most 12 s. The fine completion works on a finer cache.
constexpr TRun kSchedule[] = {
    {npFastPlacement, TPassVariant::Fast, 0, {1, 3, 8, 0.01}, 0, false},
    {npContourPlacement, TPassVariant::ContactsByArea, 0, {0.6, 1, kNoCap, 0}, kCoarseCandidateToleranceMM, true},
    {npContourPlacement, TPassVariant::ContactsByBox, 0, {1, 2, kNoCap, 0}, kCoarseCandidateToleranceMM, false},
    {npFineCompletion, TPassVariant::ContactsByBox, 1, {1, 4, 12, 0}, kFineCandidateToleranceMM, false},
    {npLocalRepair, TPassVariant::ContactsByBox, 2, {1, 3, 12, 0}, kCoarseCandidateToleranceMM, false},
    {npLocalRepair, TPassVariant::ContactsByBox, 3, {1, 2, 12, 0}, kCoarseCandidateToleranceMM, false},
    {npLocalRepair, TPassVariant::ContactsByBox, 4, {1, 1, 12, 0}, kCoarseCandidateToleranceMM, false},
};

constexpr double kImproveReserve = 0.25;

std::string ThreeDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  const std::string& separator = EngineOptions().DecimalSeparator;
  if (const auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

}  // namespace

double UsedHeight(const TNestResult& Layout) {
  double height = 0;
  for (const TNestPlacement& p : Layout.Placements) height = std::max(height, RegionBounds(p.Geometry).MaxY);
  return height;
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
  std::map<double, std::unique_ptr<TNestContactCache>> contacts;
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
  for (int run = 0; run < static_cast<int>(std::size(kSchedule)); ++run) {
    const TRun& schedule = kSchedule[run];
    if (sheets && schedule.Repair > 0) break;
    if (Cancel && Cancel()) throw ENestCancelled(NestCancelledText);
    if (schedule.SetsImproveReserve && Options.Improve) reserve = kImproveReserve * (Settings.TimeLimitSeconds - spent);
    const double remaining = Settings.TimeLimitSeconds - spent - reserve;
    if (run > 0 && (remaining < 1 || elapsed() >= Settings.TimeLimitSeconds)) break;
    TNestSettings run_settings = Settings;
    run_settings.TimeLimitSeconds = schedule.Budget.Seconds(remaining, Parts.size());
    // Every part on a sheet already: a contact run is worth trying on fewer sheets only while
    // it costs no more than twice the first run (at least 2 s); longer, it leaves the time to
    // the improvement phase, which moves parts between sheets.
    if (sheets && run > 0 && result.Unplaced.empty())
      run_settings.TimeLimitSeconds = std::min(run_settings.TimeLimitSeconds, std::max(2.0, 2 * first_run_work));

    TNestContactCache* active = nullptr;
    if (schedule.CacheTolerance > 0) {
      std::unique_ptr<TNestContactCache>& cache = contacts[schedule.CacheTolerance];
      if (!cache) cache = std::make_unique<TNestContactCache>(Parts, shapes, Settings, schedule.CacheTolerance);
      active = cache.get();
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

    if (schedule.Variant == TPassVariant::Fast || BetterRunLayout(current, result)) {
      result = std::move(current);
      chosen_run_ran_out = result.TimeLimitReached;
    }
    if (result.Unplaced.empty() && !sheets) break;
  }

  contacts.clear();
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
