// The sampler: where a colliding item may go. Random poses around it and over the strip,
// each at a random allowed rotation; the best few are refined by coordinate descent and the
// item moves to the best pose found when it overlaps less there.

#include <algorithm>
#include <cmath>
#include <limits>

#include "nesting/internal/uNestSeparation.h"

namespace lumar {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

// The lower limit is applied last, so an item too large for the strip lies against its left or
// bottom edge and sticks out on the other side.
TPointD ClampToStrip(const TNestShape& Shape, const TPointD& T, const TStrip& Strip) {
  const TBoundsD& b = Shape.Bounds;
  const double x = std::max(Strip.MinX - b.MinX, std::min(T.X, Strip.MaxX - b.MaxX));
  const double y = std::max(Strip.MinY - b.MinY, std::min(T.Y, Strip.Top - b.MaxY));
  return TPointD{x, y};
}

// Keeps the centre of the bounds in place when the rotation changes. With bounds 0 to 10 turning
// into 0 to 4 and T.X 3, the result is 6, and the centre stays at 8.
TPointD TurnedTranslation(const TNestShape& From, const TNestShape& To, const TPointD& T) {
  return TPointD{T.X + (From.Bounds.MinX + From.Bounds.MaxX - To.Bounds.MinX - To.Bounds.MaxX) / 2,
                 T.Y + (From.Bounds.MinY + From.Bounds.MaxY - To.Bounds.MinY - To.Bounds.MaxY) / 2};
}

bool FitsStrip(const TNestShape& Shape, const TStrip& Strip) {
  const TBoundsD& b = Shape.Bounds;
  return b.MaxX - b.MinX <= Strip.MaxX - Strip.MinX && b.MaxY - b.MinY <= Strip.Top - Strip.MinY;
}

// Returns false and leaves Pose untouched when no allowed rotation fits the strip.
bool TSeparation::RandomPose(std::int32_t Part, TNestRandom& Random, const TStrip& Strip, const TBoundsD* Around,
                             TPose& Pose) {
  const std::int32_t count = FShapes.RotationCount();
  const auto first = static_cast<std::int32_t>(Random.Below(static_cast<std::uint32_t>(count)));
  std::int32_t rotation = -1;
  // Starts at a random rotation and takes the next one that is allowed and fits, wrapping round:
  // with 4 rotations and a start at 3 the order is 3, 0, 1, 2.
  for (std::int32_t k = 0; k < count && rotation < 0; ++k)
    if (FShapes.Allows(Part, (first + k) % count) && FitsStrip(ShapeOf(Part, (first + k) % count), Strip))
      rotation = (first + k) % count;
  if (rotation < 0) return false;
  const TNestShape& shape = ShapeOf(Part, rotation);
  const TBoundsD& b = shape.Bounds;
  TPointD t;
  if (Around) {
    const double cx = Random.Between(Around->MinX, Around->MaxX);
    const double cy = Random.Between(Around->MinY, Around->MaxY);
    // A random centre near the edge of Around could push the item out of the strip, hence the
    // clamp. The other branch needs none, since FitsStrip has shown that its ranges are not
    // reversed.
    t = ClampToStrip(shape, TPointD{cx - (b.MinX + b.MaxX) / 2, cy - (b.MinY + b.MaxY) / 2}, Strip);
  } else {
    t.X = Random.Between(Strip.MinX - b.MinX, Strip.MaxX - b.MaxX);
    t.Y = Random.Between(Strip.MinY - b.MinY, Strip.Top - b.MaxY);
  }
  Pose = TPose{rotation, t};
  return true;
}

// Gathers the current pose and random ones in FBest, refines each kept one with a coarse descent,
// then the winner with a fine one. The item moves only if the result is strictly better than where
// it stands.
bool TSeparation::MoveItem(std::int32_t Id, TNestRandom& Random, const TPairWeights& Weights, const TStrip& Strip,
                           std::vector<TItemMove>& Log) {
  const std::int32_t part = FLayout.Item(Id).Part;
  const TPose current = PoseOf(Id);
  const double current_value = Evaluate(Id, current, Weights, kInfinity);
  const double distinct = FMove.DistinctShare * SmallerSide(ShapeOf(part, current.Rotation).Bounds);

  FBest.clear();
  // Once the list is full, a sample at or above its last value cannot enter, so Evaluate is given
  // that value as its bound.
  const auto bound = [&] { return FBest.size() < FMove.KeptSamples ? kInfinity : FBest.back().Value; };
  const auto report = [&](const TSample& sample) {
    for (std::size_t i = 0; i < FBest.size(); ++i) {
      const TPose& kept = FBest[i].Pose;
      if (kept.Rotation == sample.Pose.Rotation &&
          std::fabs(kept.Translation.X - sample.Pose.Translation.X) < distinct &&
          std::fabs(kept.Translation.Y - sample.Pose.Translation.Y) < distinct) {
        // Of two poses closer than distinct at the same rotation only the lower value stays, so
        // the kept starts do not crowd into one spot.
        if (sample.Value < FBest[i].Value) FBest.erase(FBest.begin() + static_cast<std::ptrdiff_t>(i));
        else return;
        break;
      }
    }
    if (FBest.size() >= FMove.KeptSamples && sample.Value >= FBest.back().Value) return;
    // Keeps the list in ascending order, which both bound and the final descent rely on: back is
    // the worst, front the best.
    const auto at = std::upper_bound(FBest.begin(), FBest.end(), sample.Value,
                                     [](double value, const TSample& s) { return value < s.Value; });
    FBest.insert(at, sample);
    if (FBest.size() > FMove.KeptSamples) FBest.pop_back();
  };

  report(TSample{current, current_value});
  const TBoundsD around = FLayout.Item(Id).Bounds;
  TPose pose;
  for (int i = 0; i < FMove.FocussedSamples; ++i)
    if (RandomPose(part, Random, Strip, &around, pose)) report(TSample{pose, Evaluate(Id, pose, Weights, bound())});
  for (int i = 0; i < FMove.ContainerSamples; ++i)
    if (RandomPose(part, Random, Strip, nullptr, pose)) report(TSample{pose, Evaluate(Id, pose, Weights, bound())});

  // The loop below changes FBest through report, so it has to run over a copy.
  FStarts.assign(FBest.begin(), FBest.end());
  for (const TSample& start : FStarts) report(Descend(Id, start, FMove.DescentStep, FMove.DescentLimit, Random, Weights, Strip));
  const TSample final_sample = Descend(Id, FBest.front(), FMove.FinalStep, FMove.FinalLimit, Random, Weights, Strip);
  if (!(final_sample.Value < current_value)) return false;
  Log.push_back(TItemMove{Id, current, final_sample.Pose});
  SetPose(Id, final_sample.Pose);
  return true;
}

void TSeparation::MoveCollidingItems(TNestRandom& Random, const TPairWeights& Weights, const TStrip& Strip,
                                     std::vector<TItemMove>& Log, const std::atomic<bool>& Abort,
                                     const std::function<void()>& Poll) {
  FOrder.clear();
  for (std::int32_t id = 0; id < Count(); ++id)
    if (Colliding(id)) FOrder.push_back(id);
  // A random order keeps low ids from always moving first.
  for (std::size_t i = FOrder.size(); i > 1; --i)
    std::swap(FOrder[i - 1], FOrder[Random.Below(static_cast<std::uint32_t>(i))]);
  for (const std::int32_t id : FOrder) {
    Poll();
    if (Abort.load(std::memory_order_relaxed)) return;
    // An earlier move in this round may have freed the item already, so the collision is checked
    // again.
    if (Colliding(id)) MoveItem(id, Random, Weights, Strip, Log);
  }
}

}  // namespace lumar
