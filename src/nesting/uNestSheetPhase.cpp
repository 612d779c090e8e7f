#include "nesting/internal/uNestSheetPhase.h"

#include <algorithm>

#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestImprove.h"
#include "nesting/internal/uNestRanking.h"
#include "nesting/uNestSheets.h"

namespace lumar {

namespace {

constexpr double kEmptyingShare = 0.75;  // of the phase's time: moving parts off the last sheet

// One sheet of a layout as a one-sheet job: the parts on Sheet, then the parts on From (when
// it is another sheet) left over.
struct TSheetJob {
  std::vector<TNestPart> Parts;
  std::vector<std::int32_t> Owner;  // the job's part of each
  TNestResult Layout;
};

TSheetJob SheetJob(const std::vector<TNestPart>& Parts, const TNestResult& Whole, std::int32_t Sheet,
                   std::int32_t From, const TNestSettings& Settings) {
  TSheetJob job;
  job.Layout.Settings = Settings;
  for (const TNestPlacement& p : Whole.Placements) {
    if (p.Sheet != Sheet) continue;
    TNestPlacement own = p;
    own.PartIndex = static_cast<std::int32_t>(job.Parts.size());
    own.Sheet = 0;
    job.Layout.Placements.push_back(std::move(own));
    job.Parts.push_back(Parts[static_cast<std::size_t>(p.PartIndex)]);
    job.Owner.push_back(p.PartIndex);
  }
  if (From != Sheet) {
    for (const TNestPlacement& p : Whole.Placements) {
      if (p.Sheet != From) continue;
      job.Layout.Unplaced.push_back(static_cast<std::int32_t>(job.Parts.size()));
      job.Parts.push_back(Parts[static_cast<std::size_t>(p.PartIndex)]);
      job.Owner.push_back(p.PartIndex);
    }
  }
  job.Layout.TotalCount = static_cast<std::int32_t>(job.Parts.size());
  job.Layout.UsagePercent = LayoutUsagePercent(job.Layout);
  return job;
}

// Whole with sheet Sheet laid out as Result says: the parts Result placed lie on Sheet, those
// it left over keep their places on the sheets they came from. Every sheet passed the audit on
// its own and sheets do not meet, so the whole passes it too.
TNestResult Merged(const TNestResult& Whole, const TSheetJob& Job, const TNestResult& Result, std::int32_t Sheet) {
  std::vector<bool> moved(static_cast<std::size_t>(Whole.TotalCount), false);  // by the job's part
  for (const TNestPlacement& p : Result.Placements) moved[static_cast<std::size_t>(Job.Owner[p.PartIndex])] = true;
  TNestResult merged = Whole;
  merged.Placements.clear();
  for (const TNestPlacement& p : Whole.Placements)
    if (!moved[static_cast<std::size_t>(p.PartIndex)]) merged.Placements.push_back(p);
  for (const TNestPlacement& p : Result.Placements) {
    TNestPlacement placed = p;
    placed.PartIndex = Job.Owner[static_cast<std::size_t>(p.PartIndex)];
    placed.Sheet = Sheet;
    merged.Placements.push_back(std::move(placed));
  }
  merged.UsagePercent = LayoutUsagePercent(merged);
  return merged;
}

}  // namespace

TNestResult ImproveSheets(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                          const TNestResult& Start, const TNestJobOptions& Options, const TNestClock& Clock,
                          const TNestCancel& Cancel) {
  TNestResult best = Start;
  TNestImprovement total;
  total.StartUsage = Start.UsagePercent;
  total.Seed = Options.Seed;
  total.Stop = isExhausted;
  const double begin = Clock();
  const double emptied_by = begin + kEmptyingShare * (Settings.TimeLimitSeconds - begin);

  // With a round budget the sheets share the rounds, not the time, so that the layout does not
  // depend on the machine: each earlier sheet gets its share of three quarters of the rounds,
  // the last sheet what they leave, and every phase may run to the job's time limit.
  const bool by_rounds = Options.IterationLimit > 0;
  const std::int64_t emptying_rounds =
      by_rounds ? std::max<std::int64_t>(1, static_cast<std::int64_t>(kEmptyingShare * Options.IterationLimit) /
                                                std::max(1, SheetsUsed(Start) - 1))
                : 0;

  // One single-sheet phase on Sheet with the parts of From left over, until Deadline.
  const auto improve = [&](std::int32_t Sheet, std::int32_t From, double Deadline, std::int64_t Rounds,
                           TImproveEnd End) {
    TNestSettings single = Settings;
    single.SheetLimit = 1;
    single.TimeLimitSeconds = std::clamp(Deadline, 1.0, Settings.TimeLimitSeconds);
    const TSheetJob job = SheetJob(Parts, best, Sheet, From, single);
    const TNestResult whole_before = best;
    TNestJobOptions options = Options;
    options.IterationLimit = Rounds;
    if (Options.OnBetterLayout)
      options.OnBetterLayout = [&](const TNestResult& Better) {
        Options.OnBetterLayout(Merged(whole_before, job, Better, Sheet));
      };
    if (Options.OnImproveStatus)
      options.OnImproveStatus = [&](const TNestImproveStatus& Status) {
        // Parts only move between sheets: what is placed and the usage stay those of the whole
        // until a sheet empties.
        TNestImproveStatus all = Status;
        all.Placed = static_cast<std::int32_t>(whole_before.Placements.size());
        all.Total = Start.TotalCount;
        all.TimeLimitSeconds = Settings.TimeLimitSeconds;
        all.UsagePercent = whole_before.UsagePercent;
        all.Sheets = SheetsUsed(whole_before);
        if (Sheet != From) all.LengthMM = SheetUsedLength(whole_before, From);
        all.Sheet = Sheet + 1;
        Options.OnImproveStatus(all);
      };
    const TNestShapes shapes(job.Parts, single, Cancel);
    const TNestResult result = ImproveLayout(job.Parts, shapes, single, job.Layout, options, Clock, Cancel, End);
    total.Iterations += result.Improvement.Iterations;
    total.Improvements += result.Improvement.Improvements;
    total.Threads = std::max(total.Threads, result.Improvement.Threads);
    total.Stop = result.Improvement.Stop;
    const TNestResult merged = Merged(whole_before, job, result, Sheet);
    if (BetterSheetLayout(merged, best)) best = merged;
    return result.Improvement.Stop;
  };

  // Parts off the last sheet onto the earlier ones, each sheet a fair share of the time.
  for (std::int32_t sheet = 0; sheet + 1 < SheetsUsed(best); ++sheet) {
    const double now = Clock();
    if (now >= emptied_by) break;
    const std::int32_t last = SheetsUsed(best) - 1;
    const double deadline = by_rounds ? Settings.TimeLimitSeconds : now + (emptied_by - now) / (last - sheet);
    if (improve(sheet, last, deadline, emptying_rounds, TImproveEnd::NextPhase) == isCancelled) break;
  }
  if (total.Stop != isCancelled && Clock() < Settings.TimeLimitSeconds) {
    const std::int32_t last = SheetsUsed(best) - 1;
    const std::int64_t rounds = by_rounds ? std::max<std::int64_t>(1, Options.IterationLimit - total.Iterations) : 0;
    improve(last, last, Settings.TimeLimitSeconds, rounds, TImproveEnd::Answer);
  }
  best.Improvement = total;
  best.Improvement.Seconds = Clock() - begin;
  ValidateNestResult(Parts, best);
  return best;
}

}  // namespace lumar
