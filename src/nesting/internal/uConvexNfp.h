#pragma once

// Convexity, hulls, convex partition and the linear Minkowski sum of convex polygons, on the
// clipping adapter's double paths (mm, closed rings without a closing duplicate, positive
// Area = counter-clockwise with Y up). The contact cache sums every convex piece of one part
// with every piece of another, so SumConvex is the inner kernel; the rest runs once per shape.
// All functions are pure and never raise for degenerate geometry.

#include "geometry/uClipper.h"

namespace lumar {

namespace nfp {

// Turn at B of the path A→B→C: (B − A) × (C − B), positive for a left turn. Not
// lumar::Cross, which measures (B − A) × (C − A); the two agree only in exact arithmetic.
double Cross(const TPointD& A, const TPointD& B, const TPointD& C);

}  // namespace nfp

// True when every turn of the ring that is at least 1e-8 in magnitude goes the same way and
// at least one such turn exists. Either winding passes; a ring that winds around more than
// once is not detected.
bool ConvexPath(const TPathD& Path);

// Counter-clockwise hull without collinear points (turns ≤ 1e-9 dropped), starting at the
// point with the smallest X, then smallest Y. Empty for fewer than three points.
TPathD ConvexHullPath(const TPathD& Points);

// Counter-clockwise convex pieces whose union is the region of Paths (even-odd rings); or
// Paths itself, unchanged, when every path is already convex or no partition passes the
// area and coverage checks. Callers must therefore test each returned piece for convexity.
TPathsD PartitionConvex(const TPathsD& Paths);

// A ⊕ B of two convex polygons (either winding) as one counter-clockwise polygon that starts
// at the sum of their lowest points; consecutive collinear points may remain. Empty when
// either has fewer than three points. Linear in the vertex counts, one allocation.
TPathD SumConvex(const TPathD& A, const TPathD& B);

}  // namespace lumar
