#include "nesting/internal/uNestImprove.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/uPolygon.h"
#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestImproveSearch.h"
#include "nesting/internal/uNestTolerances.h"
#include "nesting/internal/uNestRanking.h"

namespace lumar {

namespace {

constexpr std::uint64_t kMasterStream = 0xFFFFFFFFull;

// Used height and width of a layout's placed material.
void Measure(const TNestResult& r, double& length, double& width) {
  length = 0;
  width = 0;
  for (const TNestPlacement& p : r.Placements) {
    const TBoundsD b = RegionBounds(p.Geometry);
    length = std::max(length, b.MaxY);
    width = std::max(width, b.MaxX);
  }
}

// The smallest height of the region's bounds over the job's rotations, each taken both
// ways round (a smaller figure keeps the bound a bound whatever the sense of the angles).
double FlattestHeight(const TPolygonRegion& region, const TNestShapes& shapes) {
  double flattest = std::numeric_limits<double>::infinity();
  for (std::int32_t r = 0; r < shapes.RotationCount(); ++r) {
    for (const double sense : {1.0, -1.0}) {
      const double angle = sense * shapes.AngleOf(r) * std::numbers::pi / 180;
      const double c = std::cos(angle);
      const double s = std::sin(angle);
      double low = std::numeric_limits<double>::infinity();
      double high = -low;
      for (const TPolygonContour& contour : region.Contours)
        for (const TPointD& p : contour.Polygon.Points) {
          const double y = p.X * s + p.Y * c;
          low = std::min(low, y);
          high = std::max(high, y);
        }
      if (high >= low) flattest = std::min(flattest, high - low);
    }
  }
  return std::isfinite(flattest) ? flattest : 0;
}

}  // namespace

TImproveSearch::TImproveSearch(const TImproveConfig& Config, const std::vector<TNestPart>& Parts,
                               const TNestShapes& Shapes, const TNestSettings& Settings, const TNestResult& Start,
                               const TNestJobOptions& Options, const TNestClock& Clock, const TNestCancel& Cancel)
    : FConfig(Config),
      FParts(Parts),
      FShapes(Shapes),
      FSettings(Settings),
      FOptions(Options),
      FClock(Clock),
      FStop(Clock, Settings.TimeLimitSeconds, Options.IterationLimit, Cancel),
      FPool(Options.Threads, Config.Workers),
      FRandom(TNestRandom::Derived(Options.Seed, kMasterStream)),
      FBest(Start) {
  FGap = WidenedGap(Settings);
  const double border = FlattenedBorder(Settings);
  FStrip = TStrip{border, Settings.SheetWidth - border, border, Settings.SheetHeight - border};
  FStartTime = FClock();
  TNestLayout start(Shapes, Settings.SheetWidth, Settings.SheetHeight);
  for (const TNestPlacement& p : Start.Placements) {
    FBestParts.push_back(p.PartIndex);
    start.Add(p.PartIndex, Shapes.RotationOf(p.Angle), p.Translation);
  }
  start.Snapshot(FBestItems);
  FUnplaced = Start.Unplaced;
  Measure(Start, FBestLength, FBestWidth);
  FLowerBound = LowerBound();
}

TNestResult TImproveSearch::Run() {
  // Parts that fit the sheet at no rotation stay out; the others are added first.
  if (!FUnplaced.empty()) InsertUnplaced();
  if (!FBestParts.empty() && !FStop.Stopped()) {
    // With a round budget the phases split by rounds alone, so the clock decides nothing
    // but the end of the job.
    const bool by_rounds = FOptions.IterationLimit > 0;
    const double explore_end_time = by_rounds ? std::numeric_limits<double>::infinity()
                                              : FStartTime + FConfig.ExploreShare * (FSettings.TimeLimitSeconds - FStartTime);
    const std::int64_t explore_end_iteration = by_rounds
                                                   ? static_cast<std::int64_t>(FConfig.ExploreShare * FOptions.IterationLimit)
                                                   : std::numeric_limits<std::int64_t>::max();
    Explore(explore_end_time, explore_end_iteration);
    if (!FStop.Stopped()) Compress(explore_end_time, explore_end_iteration);
    if (FConfig.SettleAtEnd && FStop.Reason() != isCancelled && !AtLowerBound()) SettleBest();
  }
  TNestResult result = FBest;
  result.Improvement.Stop = FStop.Reason();
  result.Improvement.Iterations = FIterations;
  result.Improvement.Improvements = FImprovements;
  result.Improvement.Threads = FPool.Threads();
  result.Improvement.Seed = FOptions.Seed;
  result.Improvement.Seconds = FClock() - FStartTime;
  return result;
}

// No layout of every part is shorter than this used height: the parts' area spread over the
// sheet's width, and the part that stands tallest at its flattest allowed rotation.
double TImproveSearch::LowerBound() const {
  const double width = FSettings.SheetWidth - 2 * FSettings.BorderGap;
  double area = 0;
  double tallest = 0;
  std::vector<char> seen(static_cast<std::size_t>(FShapes.FormCount()), 0);
  for (std::int32_t part = 0; part < FShapes.PartCount(); ++part) {
    area += RegionArea(FShapes.Local(part));
    if (seen[FShapes.Form(part)]) continue;
    seen[FShapes.Form(part)] = 1;
    tallest = std::max(tallest, FlattestHeight(FShapes.Local(part), FShapes));
  }
  return FSettings.BorderGap + std::max(width > 0 ? area / width : 0.0, tallest);
}

// The best layout holds every part and is as short as any can be, to the flattening
// tolerance the search keeps from the border.
bool TImproveSearch::AtLowerBound() const {
  return FUnplaced.empty() && FBestLength <= FLowerBound + FSettings.FlattenTolerance + 1e-6 * std::max(1.0, FLowerBound);
}

bool TImproveSearch::Stopped() {
  const double now = FClock();
  if (FOptions.OnImproveStatus && now - FLastStatus >= FConfig.StatusInterval) {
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
  if (AtLowerBound()) FStop.Stop(isLowerBound);
  return FStop.Check(FIterations);
}

void TImproveSearch::Rebuild(const TLayoutSnapshot& Snapshot) {
  FItemParts.clear();
  for (const TLayoutItem& item : Snapshot.Items) FItemParts.push_back(item.Part);
  FWorkers.resize(FConfig.Workers);
  FLogs.assign(FConfig.Workers, {});
  FPool.Run(FConfig.Workers, [&](int w) {
    FWorkers[w] = std::make_unique<TSeparation>(FShapes, FSettings, FGap, Snapshot, FConfig.Move);
  });
  FWeights.Clear();
}

void TImproveSearch::SetAllPoses(const std::vector<TPose>& Poses) {
  FPool.Run(FConfig.Workers, [&](int w) { FWorkers[w]->SetPoses(Poses); });
}

void TImproveSearch::RestoreAll(const TLayoutSnapshot& Snapshot) {
  FPool.Run(FConfig.Workers, [&](int w) { FWorkers[w]->Restore(Snapshot); });
}

void TImproveSearch::ResetToBest() {
  FStrip.Top = std::max(FBestLength, FStrip.MinY);
  if (FItemParts != FBestParts) {
    Rebuild(FBestItems);
  } else {
    RestoreAll(FBestItems);
    FWeights.Clear();
  }
}

// Keeps the master's layout when it is better than the best and passes the audit.
bool TImproveSearch::Record() {
  TSeparation& master = Master();
  const auto count = static_cast<std::size_t>(master.Count());
  const double length = master.Layout().UsedHeight();
  const double width = master.Layout().UsedWidth();
  if (!BetterStripLayout({count, length, width}, {FBest.Placements.size(), FBestLength, FBestWidth})) return false;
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
  master.Layout().Snapshot(FBestItems);
  FUnplaced = FBest.Unplaced;
  Measure(FBest, FBestLength, FBestWidth);
  ++FImprovements;
  if (FOptions.OnBetterLayout) FOptions.OnBetterLayout(FBest);
  return true;
}

// The sampled moves leave parts a little apart: settling the best layout closes that slack,
// and the settled layout is kept when it is shorter. It runs once, after the search, in
// milliseconds (about 20 for 500 parts).
void TImproveSearch::SettleBest() {
  ResetToBest();
  TSeparation& master = Master();
  if (!master.Settle(FStrip)) return;
  SetAllPoses(master.Poses());
  Record();
}

// Adds the unplaced parts one at a time, largest first, on the whole sheet.
void TImproveSearch::InsertUnplaced() {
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
      Rebuild(FBestItems);
      FItemParts.push_back(part);
      FPool.Run(FConfig.Workers, [&](int w) { FWorkers[w]->AddItem(part, pose); });
      if (Separate(FConfig.ExploreSeparation)) Record();
      if (Stopped()) return;
    }
    if (!any) break;
  }
  FStrip = full;
  if (FItemParts != FBestParts) Rebuild(FBestItems);
}

TNestResult ImproveLayout(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                          const TNestSettings& Settings, const TNestResult& Start, const TNestJobOptions& Options,
                          const TNestClock& Clock, const TNestCancel& Cancel, TImproveEnd End) {
  TImproveConfig config;
  config.SettleAtEnd = End == TImproveEnd::Answer;
  TImproveSearch search(config, Parts, Shapes, Settings, Start, Options, Clock, Cancel);
  TNestResult result = search.Run();
  result.Improvement.StartUsage = Start.UsagePercent;
  return result;
}

}  // namespace lumar
