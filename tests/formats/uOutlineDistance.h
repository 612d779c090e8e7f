#pragma once

// How far two flattened outlines are apart at most, for tests that compare a written copy
// with its source moved.

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/uPolygon.h"

namespace lumar::testing {

// The largest distance from a vertex of either outline to the other's edges (0 for the same
// outline, whatever its vertices).
inline double OutlineDistance(const TPolygonD& A, const TPolygonD& B) {
  double worst = 0;
  for (const auto& [from, to] : {std::pair{&A, &B}, std::pair{&B, &A}})
    for (const TPointD& p : from->Points) {
      double nearest = INFINITY;
      for (std::size_t i = 0; i < to->Points.size(); ++i)
        nearest = std::min(nearest, PointSegmentDistance(p, to->Points[i], to->Points[(i + 1) % to->Points.size()]));
      worst = std::max(worst, nearest);
    }
  return worst;
}

}  // namespace lumar::testing
