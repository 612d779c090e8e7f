#pragma once

// Set operations and offsetting of regions through the clipping adapter. Inputs are rebuilt
// through BuildRegion before the call and results after it, so every region accepted or
// returned here is valid; library results are never trusted as they come.

#include <vector>

#include "geometry/uClipper.h"
#include "geometry/uNestTypes.h"

namespace lumar {

TPathsD ToClipper(const TPolygonRegion& Region);
TPolygonRegion FromClipper(const TPathsD& Paths);

TPolygonRegion UnionRegions(const TPolygonRegion& A, const TPolygonRegion& B);
TPolygonRegion IntersectRegions(const TPolygonRegion& A, const TPolygonRegion& B);
// A minus B.
TPolygonRegion SubtractRegions(const TPolygonRegion& A, const TPolygonRegion& B);
// The filled area of possibly overlapping polygons under the non-zero or even-odd rule.
TPolygonRegion ResolveContours(const std::vector<TPolygonD>& Polygons, bool NonZeroFill);
// Grows (positive distance) or erodes (negative) with round corners; distances in mm.
TPolygonRegion OffsetRegion(const TPolygonRegion& Region, double DistanceMM, double ArcToleranceMM);

}  // namespace lumar
