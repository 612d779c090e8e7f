#pragma once

// Poles: circles inside a part's material, used to measure how deeply two overlapping parts
// overlap. The first pole is the largest circle that fits in the material; each next one is
// the largest that fits in the material outside the earlier poles. Units: mm.

#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar {

struct TPole {
  TPointD Center;
  double Radius = 0;
};

struct TPoleLimits {
  int MaxCount = 16;
  double Coverage = 0.9;         // stop once the poles cover this share of the area ...
  int CountForCoverage = 8;      // ... and there are at least this many
  double SmallestRatio = 0.04;   // stop when a pole is smaller than this share of the first
};

// Poles of a valid region (material by the even-odd rule, holes excluded), largest first.
// Empty for an empty region. Each radius is within about 0.5 % of the region's smaller
// bounds side of the true largest circle.
std::vector<TPole> ComputePoles(const TPolygonRegion& Region, const TPoleLimits& Limits = {});

// Signed distance from P to the region's boundary: positive inside the material, negative
// outside it (and in holes).
double SignedBoundaryDistance(const TPointD& P, const TPolygonRegion& Region);

}  // namespace lumar
