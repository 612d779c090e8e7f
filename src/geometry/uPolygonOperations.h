#pragma once

// Set operations and offsetting of regions through the clipping adapter. Inputs are put on
// the adapter's 1e-6 mm grid and rebuilt through BuildRegion before the call, results are
// rebuilt after it, so every region accepted or returned here is valid; library results are
// never trusted as they come. Rounding before validation means validation judges exactly the
// coordinates the library computes on: a region on the grid that validates reaches the
// library unchanged. Where both inputs are invalid, A's fault is the one reported.

#include <vector>

#include "geometry/uClipper.h"
#include "geometry/uNestTypes.h"

namespace lumar {

// Polygon with every finite, in-range vertex rounded to the clipping grid as the adapter
// rounds it; a vertex that the rounding puts on its predecessor (or the last on the first)
// is dropped, so an edge validation accepts does not become a zero-length one. A polygon on
// the grid comes back unchanged; anything validation refuses is left for it to name.
TPolygonD GridPolygon(const TPolygonD& Polygon);

TPathsD ToClipper(const TPolygonRegion& Region);
TPolygonRegion FromClipper(const TPathsD& Paths);

TPolygonRegion UnionRegions(const TPolygonRegion& A, const TPolygonRegion& B);
TPolygonRegion IntersectRegions(const TPolygonRegion& A, const TPolygonRegion& B);
// A minus B.
TPolygonRegion SubtractRegions(const TPolygonRegion& A, const TPolygonRegion& B);
// The filled area of possibly overlapping polygons under the non-zero or even-odd rule; each
// polygon is put on the grid and must then validate on its own.
TPolygonRegion ResolveContours(const std::vector<TPolygonD>& Polygons, bool NonZeroFill);
// Grows (positive distance) or erodes (negative) with round corners; distances in mm.
TPolygonRegion OffsetRegion(const TPolygonRegion& Region, double DistanceMM, double ArcToleranceMM);

}  // namespace lumar
