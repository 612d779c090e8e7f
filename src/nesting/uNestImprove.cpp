#include "nesting/uNestImprove.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "geometry/uPolygon.h"
#include "nesting/uNestAudit.h"
#include "nesting/uNestSeparation.h"
#include "nesting/uNestWorkers.h"

namespace lumar {

namespace {

constexpr int kWorkers = 2;                 // search workers per round, whatever the thread count
constexpr double kExploreShare = 0.8;       // of the phase; the rest compresses
constexpr double kExploreStep = 0.01;       // first strip cut, share of the used height
constexpr double kExploreMinStep = 0.001;
constexpr int kFailuresPerStep = 3;         // failed separations before the cut gets smaller
constexpr double kCompressStepFirst = 0.002;
constexpr double kCompressStepLast = 0.0001;
constexpr int kExploreNoImprovement = 200;  // rounds without a smaller overlap per attempt
constexpr int kExploreStrikes = 3;          // attempts gaining under 2 % before giving up
constexpr int kCompressNoImprovement = 100;
constexpr int kCompressStrikes = 5;
constexpr double kLargeShare = 0.75;        // the largest parts holding this share of hull area
constexpr double kStatusInterval = 0.25;    // seconds between status reports
constexpr std::uint64_t kMasterStream = 0xFFFFFFFFull;

struct TStopped {};  // unwinds the search once a stop condition holds

class TImprover {
 public:
  TImprover(const std::vector<TNestPart>& parts, const TNestShapes& shapes, const TNestSettings& settings,
            const TNestResult& start, const TNestJobOptions& options, const TNestClock& clock,
            const TNestCancel& cancel)
      : FParts(parts),
        FShapes(shapes),
        FSettings(settings),
        FOptions(options),
        FClock(clock),
        FCancel(cancel),
        FPool(options.Threads, kWorkers),
        FRandom(TNestRandom::Derived(options.Seed, kMasterStream)),
        FBest(start) {
    FGap = settings.Clearance + 2 * settings.FlattenTolerance + 1e-5;
    const double border = settings.BorderGap + settings.FlattenTolerance;
    FStrip = TStrip{border, settings.SheetWidth - border, border, settings.SheetHeight - border};
    FStartTime = FClock();
    for (const TNestPlacement& p : start.Placements) {
      FBestParts.push_back(p.PartIndex);
      FBestPoses.push_back(TPose{shapes.RotationOf(p.Angle), p.Translation});
    }
    FUnplaced = start.Unplaced;
    Measure(start, FBestLength, FBestWidth);
  }

  TNestResult Run() {
    TImproveStop stop = isExhausted;
    try {
      // Parts that fit the sheet at no rotation stay out; the others are added first.
      if (!FUnplaced.empty()) InsertUnplaced();
      if (!FBestParts.empty()) {
        // With a round budget the phases split by rounds alone, so the clock decides nothing
        // but the end of the job.
        const bool by_rounds = FOptions.IterationLimit > 0;
        const double explore_end_time = by_rounds ? std::numeric_limits<double>::infinity()
                                                  : FStartTime + kExploreShare * (FSettings.TimeLimitSeconds - FStartTime);
        const std::int64_t explore_end_iteration = by_rounds
                                                       ? static_cast<std::int64_t>(kExploreShare * FOptions.IterationLimit)
                                                       : std::numeric_limits<std::int64_t>::max();
        Explore(explore_end_time, explore_end_iteration);
        Compress(explore_end_time, explore_end_iteration);
      }
    } catch (const TStopped&) {
      stop = FStop;
    }
    TNestResult result = FBest;
    result.Improvement.Stop = stop;
    result.Improvement.Iterations = FIterations;
    result.Improvement.StallIterations = FOptions.StallIterations;
    result.Improvement.Improvements = FImprovements;
    result.Improvement.Threads = FPool.Threads();
    result.Improvement.Seed = FOptions.Seed;
    result.Improvement.Seconds = FClock() - FStartTime;
    return result;
  }

 private:
  // Used height and width of a layout's placed material.
  static void Measure(const TNestResult& r, double& length, double& width) {
    length = 0;
    width = 0;
    for (const TNestPlacement& p : r.Placements) {
      const TBoundsD b = RegionBounds(p.Geometry);
      length = std::max(length, b.MaxY);
      width = std::max(width, b.MaxX);
    }
  }

  // Throws TStopped when the phase must end; reports the status now and then.
  void CheckStop() {
    const double now = FClock();
    if (FOptions.OnImproveStatus && now - FLastStatus >= kStatusInterval) {
      FLastStatus = now;
      TNestImproveStatus status;
      status.ElapsedSeconds = now;
      status.TimeLimitSeconds = FSettings.TimeLimitSeconds;
      status.Iterations = FIterations;
      status.Placed = static_cast<std::int32_t>(FBest.Placements.size());
      status.Total = FBest.TotalCount;
      status.UsagePercent = FBest.UsagePercent;
      status.LengthMM = FBestLength;
      FOptions.OnImproveStatus(status);
    }
    if (FCancel && FCancel()) Stop(isCancelled);
    if (now >= FSettings.TimeLimitSeconds) Stop(isTimeLimit);
    if (FOptions.IterationLimit > 0 && FIterations >= FOptions.IterationLimit) Stop(isIterations);
    if (FIterations - FLastImprovement >= FOptions.StallIterations) Stop(isStalled);
  }

  [[noreturn]] void Stop(TImproveStop reason) {
    FStop = reason;
    throw TStopped{};
  }

  TSeparation& Master() { return *FWorkers[0]; }

  // Every worker starts over from the same items at the same poses.
  void Rebuild(const std::vector<std::int32_t>& parts, const std::vector<TPose>& poses) {
    FItemParts = parts;
    FWorkers.resize(kWorkers);
    FLogs.assign(kWorkers, {});
    FPool.Run(kWorkers, [&](int w) {
      FWorkers[w] = std::make_unique<TSeparation>(FShapes, FSettings, FGap, parts, poses);
    });
    FWeights.Clear();
  }

  void SetAllPoses(const std::vector<TPose>& poses) {
    FPool.Run(kWorkers, [&](int w) { FWorkers[w]->SetPoses(poses); });
  }

  // One round: each worker moves the colliding items in its own order; the round with the
  // smallest weighted overlap wins (the lower worker on a tie) and the others copy it.
  void Iterate() {
    std::atomic<bool> abort{false};
    const std::int64_t round = FIterations;
    const double deadline = FSettings.TimeLimitSeconds;
    FPool.Run(kWorkers, [&](int w) {
      FLogs[w].clear();
      TNestRandom random = TNestRandom::Derived(FOptions.Seed, static_cast<std::uint64_t>(round) * kWorkers + w);
      FWorkers[w]->MoveCollidingItems(random, FWeights, FStrip, FLogs[w], abort, [&] {
        if (FClock() >= deadline) abort.store(true, std::memory_order_relaxed);
      });
    });
    if (abort.load()) Stop(isTimeLimit);
    int winner = 0;
    double smallest = FWorkers[0]->WeightedLoss(FWeights);
    for (int w = 1; w < kWorkers; ++w) {
      const double loss = FWorkers[w]->WeightedLoss(FWeights);
      if (loss < smallest) {
        smallest = loss;
        winner = w;
      }
    }
    FPool.Run(kWorkers, [&](int w) {
      if (w == winner) return;
      TSeparation& worker = *FWorkers[w];
      for (auto it = FLogs[w].rbegin(); it != FLogs[w].rend(); ++it) worker.SetPose(it->Id, it->From);
      for (const TItemMove& move : FLogs[winner]) worker.SetPose(move.Id, move.To);
    });
    ++FIterations;
  }

  // Pushes the overlapping parts apart; true once no two collide. On failure the workers are
  // left at the least overlapping layout seen.
  bool Separate(int no_improvement_limit, int strike_limit) {
    TSeparation& master = Master();
    if (master.Feasible()) return true;
    double min_loss = master.Loss();
    std::vector<TPose> min_poses = master.Poses();
    for (int strikes = 0; strikes < strike_limit;) {
      const double initial = master.Loss();
      for (int no_improvement = 0; no_improvement < no_improvement_limit;) {
        CheckStop();
        Iterate();
        if (master.Feasible()) return true;
        const double loss = master.Loss();
        if (loss < min_loss) {
          if (loss < 0.98 * min_loss) no_improvement = 0;
          min_loss = loss;
          min_poses = master.Poses();
        } else {
          ++no_improvement;
        }
        FWeights.Update(master.Collisions());
      }
      strikes = initial * 0.98 <= min_loss ? strikes + 1 : 0;
      SetAllPoses(min_poses);
    }
    return false;
  }

  // Keeps the master's layout when it is better than the best and passes the audit.
  bool Record() {
    TSeparation& master = Master();
    const auto count = static_cast<std::size_t>(master.Count());
    const double length = master.Layout().UsedHeight();
    const double width = master.Layout().UsedWidth();
    const bool better = count > FBest.Placements.size() ||
                        (count == FBest.Placements.size() &&
                         (length < FBestLength - 1e-9 || (length <= FBestLength + 1e-9 && width < FBestWidth - 1e-9)));
    if (!better) return false;
    TNestResult candidate = FBest;
    candidate.Placements = master.Layout().Placements();
    candidate.Unplaced.clear();
    for (const std::int32_t u : FUnplaced)
      if (std::find(FItemParts.begin(), FItemParts.end(), u) == FItemParts.end()) candidate.Unplaced.push_back(u);
    double area = 0;
    for (const TNestPlacement& p : candidate.Placements) area += RegionArea(p.Geometry);
    candidate.UsagePercent = 100 * area / (FSettings.SheetWidth * FSettings.SheetHeight);
    candidate.TimeLimitReached = false;
    candidate.PartBudgetReached = false;
    // The search tests with a wider gap and border than the audit, so it should never
    // disagree; a layout it would refuse is simply not kept, and the last audited one stays.
    try {
      ValidateNestResult(FParts, candidate);
    } catch (const EGeometryError&) {
      return false;
    }
    FBest = std::move(candidate);
    FBestParts = FItemParts;
    FBestPoses = master.Poses();
    FUnplaced = FBest.Unplaced;
    Measure(FBest, FBestLength, FBestWidth);
    ++FImprovements;
    FLastImprovement = FIterations;
    if (FOptions.OnBetterLayout) FOptions.OnBetterLayout(FBest);
    return true;
  }

  // Lowers the strip top to Top: items whose middle lies above Split move down by the cut,
  // then anything still above the top is pushed under it (turned if it must). False when
  // some item fits under the new top at no rotation.
  bool Cut(double top, double split) {
    TSeparation& master = Master();
    TStrip strip = FStrip;
    strip.Top = top;
    const double cut = FStrip.Top - top;
    std::vector<TPose> poses = master.Poses();
    for (std::int32_t id = 0; id < master.Count(); ++id) {
      TPose& pose = poses[id];
      const std::int32_t part = master.Layout().Item(id).Part;
      if (!FitsStrip(FShapes.Shape(part, pose.Rotation), strip)) {
        std::int32_t fitting = -1;
        for (std::int32_t r = 0; r < FShapes.RotationCount() && fitting < 0; ++r)
          if (FShapes.Allows(part, r) && FitsStrip(FShapes.Shape(part, r), strip)) fitting = r;
        if (fitting < 0) return false;
        const TNestShape& from = FShapes.Shape(part, pose.Rotation);
        const TNestShape& to = FShapes.Shape(part, fitting);
        // Keep the middle where it was.
        pose.Translation.X += (from.Bounds.MinX + from.Bounds.MaxX - to.Bounds.MinX - to.Bounds.MaxX) / 2;
        pose.Translation.Y += (from.Bounds.MinY + from.Bounds.MaxY - to.Bounds.MinY - to.Bounds.MaxY) / 2;
        pose.Rotation = fitting;
      }
      const TNestShape& shape = FShapes.Shape(part, pose.Rotation);
      const double middle = pose.Translation.Y + (shape.Bounds.MinY + shape.Bounds.MaxY) / 2;
      if (middle > split) pose.Translation.Y -= cut;
      pose.Translation = ClampToStrip(shape, pose.Translation, strip);
    }
    FStrip = strip;
    FWeights.Clear();
    SetAllPoses(poses);
    return true;
  }

  void ResetToBest() {
    FStrip.Top = std::max(FBestLength, FStrip.MinY);
    if (FItemParts != FBestParts) {
      Rebuild(FBestParts, FBestPoses);
    } else {
      SetAllPoses(FBestPoses);
      FWeights.Clear();
    }
  }

  // Swaps two large items (different shapes where possible), each taking the other's middle.
  void Disrupt() {
    TSeparation& master = Master();
    const std::int32_t count = master.Count();
    if (count < 2) return;
    std::vector<std::int32_t> by_area(static_cast<std::size_t>(count));
    double total = 0;
    for (std::int32_t id = 0; id < count; ++id) {
      by_area[id] = id;
      total += FShapes.HullArea(FItemParts[id]);
    }
    std::stable_sort(by_area.begin(), by_area.end(), [&](std::int32_t a, std::int32_t b) {
      return FShapes.HullArea(FItemParts[a]) > FShapes.HullArea(FItemParts[b]);
    });
    std::size_t large = 0;
    for (double sum = 0; large < by_area.size() && sum < kLargeShare * total; ++large)
      sum += FShapes.HullArea(FItemParts[by_area[large]]);
    large = std::max<std::size_t>(large, 2);
    const std::int32_t first = by_area[FRandom.Below(static_cast<std::uint32_t>(large))];
    std::vector<std::int32_t> others;
    for (std::size_t i = 0; i < large; ++i)
      if (FShapes.Form(FItemParts[by_area[i]]) != FShapes.Form(FItemParts[first])) others.push_back(by_area[i]);
    if (others.empty())
      for (std::int32_t id = 0; id < count; ++id)
        if (id != first) others.push_back(id);
    const std::int32_t second = others[FRandom.Below(static_cast<std::uint32_t>(others.size()))];

    std::vector<TPose> poses = master.Poses();
    const auto middle = [&](std::int32_t id) {
      const TBoundsD& b = master.Layout().Item(id).Bounds;
      return TPointD{(b.MinX + b.MaxX) / 2, (b.MinY + b.MaxY) / 2};
    };
    const TPointD middle_first = middle(first);
    const TPointD middle_second = middle(second);
    const auto place = [&](std::int32_t id, const TPointD& at) {
      const TNestShape& shape = FShapes.Shape(FItemParts[id], poses[id].Rotation);
      const TPointD t{at.X - (shape.Bounds.MinX + shape.Bounds.MaxX) / 2, at.Y - (shape.Bounds.MinY + shape.Bounds.MaxY) / 2};
      poses[id].Translation = ClampToStrip(shape, t, FStrip);
    };
    place(first, middle_second);
    place(second, middle_first);
    SetAllPoses(poses);
  }

  void Explore(double end_time, std::int64_t end_iteration) {
    double step = kExploreStep;
    int failures = 0;
    while (FClock() < end_time && FIterations < end_iteration) {
      CheckStop();
      if (failures == 0) {
        ResetToBest();
        const double top = FStrip.MinY + (FBestLength - FStrip.MinY) * (1 - step);
        if (!Cut(top, (FStrip.MinY + FBestLength) / 2)) return;
      }
      if (Separate(kExploreNoImprovement, kExploreStrikes)) {
        Record();
        failures = 0;
        continue;
      }
      if (++failures >= kFailuresPerStep) {
        step = std::max(step / 2, kExploreMinStep);
        failures = 0;
        continue;
      }
      Disrupt();
    }
  }

  void Compress(double start_time, std::int64_t start_iteration) {
    const double end_time = FSettings.TimeLimitSeconds;
    const std::int64_t first = std::min(FIterations, start_iteration);
    for (;;) {
      CheckStop();
      double progress = end_time > start_time ? (FClock() - start_time) / (end_time - start_time) : 1;
      if (FOptions.IterationLimit > 0)
        progress = static_cast<double>(FIterations - first) / std::max<double>(1, FOptions.IterationLimit - first);
      progress = std::clamp(progress, 0.0, 1.0);
      const double step = kCompressStepFirst + (kCompressStepLast - kCompressStepFirst) * progress;
      ResetToBest();
      const double top = FStrip.MinY + (FBestLength - FStrip.MinY) * (1 - step);
      const double split = FRandom.Between(FStrip.MinY, FBestLength);
      if (!Cut(top, split)) Stop(isExhausted);
      if (Separate(kCompressNoImprovement, kCompressStrikes)) Record();
    }
  }

  // Adds the unplaced parts one at a time, largest first, on the whole sheet.
  void InsertUnplaced() {
    std::vector<std::int32_t> order = FUnplaced;
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      return RegionArea(FShapes.Local(a)) > RegionArea(FShapes.Local(b));
    });
    TStrip full = FStrip;
    full.Top = FSettings.SheetHeight - FStrip.MinY;
    std::vector<char> hopeless(FParts.size(), 0);
    while (!FUnplaced.empty()) {
      bool any = false;
      for (const std::int32_t part : order) {
        if (std::find(FUnplaced.begin(), FUnplaced.end(), part) == FUnplaced.end() || hopeless[part]) continue;
        FStrip = full;
        TPose pose;
        bool fits = false;
        for (std::int32_t r = 0; r < FShapes.RotationCount() && !fits; ++r) {
          if (!FShapes.Allows(part, r)) continue;
          const TNestShape& shape = FShapes.Shape(part, r);
          if (!FitsStrip(shape, FStrip)) continue;
          const TPointD t{FRandom.Between(FStrip.MinX - shape.Bounds.MinX, FStrip.MaxX - shape.Bounds.MaxX),
                          FRandom.Between(FStrip.MinY - shape.Bounds.MinY, FStrip.Top - shape.Bounds.MaxY)};
          pose = TPose{r, t};
          fits = true;
        }
        if (!fits) {
          hopeless[part] = 1;
          continue;
        }
        any = true;
        std::vector<std::int32_t> parts = FBestParts;
        std::vector<TPose> poses = FBestPoses;
        parts.push_back(part);
        poses.push_back(pose);
        Rebuild(parts, poses);
        if (Separate(kExploreNoImprovement, kExploreStrikes)) Record();
        CheckStop();
      }
      if (!any) break;
    }
    FStrip = full;
    if (FItemParts != FBestParts) Rebuild(FBestParts, FBestPoses);
  }

  const std::vector<TNestPart>& FParts;
  const TNestShapes& FShapes;
  const TNestSettings& FSettings;
  const TNestJobOptions& FOptions;
  const TNestClock& FClock;
  const TNestCancel& FCancel;
  TWorkerPool FPool;
  TNestRandom FRandom;  // the master's own choices: cut points, disruptions

  double FGap = 0;
  TStrip FStrip;
  double FStartTime = 0;
  std::vector<std::unique_ptr<TSeparation>> FWorkers;
  std::vector<std::vector<TItemMove>> FLogs;
  std::vector<std::int32_t> FItemParts;  // the part of each item of the workers' layouts
  TPairWeights FWeights;

  TNestResult FBest;
  std::vector<std::int32_t> FBestParts;
  std::vector<TPose> FBestPoses;
  std::vector<std::int32_t> FUnplaced;  // of the best layout, in the order the job reported them
  double FBestLength = 0;
  double FBestWidth = 0;

  std::int64_t FIterations = 0;
  std::int64_t FLastImprovement = 0;
  std::int32_t FImprovements = 0;
  double FLastStatus = -1;
  TImproveStop FStop = isExhausted;
};

}  // namespace

TNestResult ImproveLayout(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                          const TNestSettings& Settings, const TNestResult& Start, const TNestJobOptions& Options,
                          const TNestClock& Clock, const TNestCancel& Cancel) {
  TImprover improver(Parts, Shapes, Settings, Start, Options, Clock, Cancel);
  TNestResult result = improver.Run();
  result.Improvement.StartUsage = Start.UsagePercent;
  return result;
}

}  // namespace lumar
