// Settling: every item of a layout without collisions slides down, then left, to the lowest
// place along that line where it still collides with nothing, lowest items first. The
// sampled moves of the separator leave parts a little apart; this closes that slack, so a
// separated layout gets as short as its arrangement allows.

#include <algorithm>

#include "nesting/internal/uNestSeparation.h"

namespace lumar {

namespace {

constexpr double kSettlePrecisionMM = 1e-4;  // a slide stops this close to where it is blocked
constexpr int kSettleRounds = 3;             // rounds of down-then-left slides at most

}  // namespace

bool TSeparation::SlideFree(std::int32_t Id, int Axis, const TStrip& Strip) {
  const TPose pose = PoseOf(Id);
  const TNestShape& shape = ShapeOf(FLayout.Item(Id).Part, pose.Rotation);
  const double from = Axis == 0 ? pose.Translation.X : pose.Translation.Y;
  const double floor = Axis == 0 ? Strip.MinX - shape.Bounds.MinX : Strip.MinY - shape.Bounds.MinY;
  if (from - floor <= kSettlePrecisionMM) return false;
  const auto at = [&](double value) {
    TPose moved = pose;
    (Axis == 0 ? moved.Translation.X : moved.Translation.Y) = value;
    return moved;
  };
  const TPairWeights unweighted;
  const auto free = [&](double value) { return Evaluate(Id, at(value), unweighted, 0) == 0; };
  // The free end may lie past a part in the way: any free place along the line will do.
  double free_at = from;
  double blocked_at = floor;
  if (free(floor)) {
    free_at = floor;
  } else {
    while (free_at - blocked_at > kSettlePrecisionMM) {
      const double middle = (free_at + blocked_at) / 2;
      (free(middle) ? free_at : blocked_at) = middle;
    }
  }
  if (!(free_at < from)) return false;
  SetPose(Id, at(free_at));
  return true;
}

bool TSeparation::Settle(const TStrip& Strip) {
  if (!Feasible()) return false;
  bool settled = false;
  for (int round = 0; round < kSettleRounds; ++round) {
    bool moved = false;
    for (const int axis : {1, 0}) {
      FOrder.clear();
      for (std::int32_t id = 0; id < Count(); ++id)
        if (FLayout.Item(id).Placed) FOrder.push_back(id);
      const auto low = [&](std::int32_t id) {
        const TBoundsD& b = FLayout.Item(id).Bounds;
        return axis == 0 ? b.MinX : b.MinY;
      };
      std::stable_sort(FOrder.begin(), FOrder.end(), [&](std::int32_t a, std::int32_t b) { return low(a) < low(b); });
      for (const std::int32_t id : FOrder) moved = SlideFree(id, axis, Strip) || moved;
    }
    if (!moved) break;
    settled = true;
  }
  return settled;
}

}  // namespace lumar
