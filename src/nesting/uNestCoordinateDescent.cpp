// Coordinate descent: from a pose, steps along x, y or a diagonal while the weighted overlap
// falls, growing the step on success and halving it on failure.

#include <algorithm>
#include <cmath>

#include "nesting/internal/uNestSeparation.h"

namespace lumar {

// The returned value never exceeds Start's, since a trial pose replaces the current one only when
// its value is no higher.
TSeparation::TSample TSeparation::Descend(std::int32_t Id, TSample Start, double StepShare, double LimitShare,
                                          TNestRandom& Random, const TPairWeights& Weights, const TStrip& Strip) {
  const TNestShape& shape = ShapeOf(FLayout.Item(Id).Part, Start.Pose.Rotation);
  const double side = SmallerSide(shape.Bounds);
  double sx = StepShare * side;
  double sy = sx;
  const double limit = LimitShare * side;
  int axis = static_cast<int>(Random.Below(4));
  TSample at = Start;
  for (int step = 0; step < FMove.MaxDescentSteps && (sx >= limit || sy >= limit) && at.Value > 0; ++step) {
    // Axis 0 moves along x, 1 along y, 2 along the rising diagonal and 3 along the falling one.
    const double dx = axis == 1 ? 0 : (axis == 3 ? -sx : sx);
    const double dy = axis == 0 ? 0 : sy;
    bool better = false;
    TSample best = at;
    for (const double sign : {1.0, -1.0}) {
      const TPointD t = ClampToStrip(shape, TPointD{at.Pose.Translation.X + sign * dx, at.Pose.Translation.Y + sign * dy}, Strip);
      // Clamping cancelled the move; if both signs end here, the step counts as a failure and
      // shrinks.
      if (t.X == at.Pose.Translation.X && t.Y == at.Pose.Translation.Y) continue;
      const TPose pose{at.Pose.Rotation, t};
      const double value = Evaluate(Id, pose, Weights, best.Value);
      // Ties are taken, so the pose can drift across a plateau, but only a strict drop from
      // at.Value counts as success.
      if (value <= best.Value) {
        better = better || value < at.Value;
        best = TSample{pose, value};
      }
    }
    at = best;
    const double factor = better ? 1.1 : 0.5;
    if (axis == 0) {
      sx *= factor;
    } else if (axis == 1) {
      sy *= factor;
    } else {
      // A diagonal shares the factor between both steps: a failure scales each by about 0.71, so
      // their product halves.
      sx *= std::sqrt(factor);
      sy *= std::sqrt(factor);
    }
    if (!better) axis = static_cast<int>(Random.Below(4));
  }
  return at;
}

}  // namespace lumar
