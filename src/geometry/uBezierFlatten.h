#pragma once

#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar {

// Limits of one flattening call.
inline constexpr std::size_t MaxFlattenVertices = 200000;
inline constexpr int MaxSubdivisionDepth = 24;

TPointD Midpoint(const TPointD& A, const TPointD& B);

// The vertices of a closed chain of line and cubic segments (mm) flattened within ToleranceMM,
// not validated: the first segment's P0, then the curve in order up to the last segment's
// P3, which lies within GeometryEpsilon of the first vertex. Raises the chain's own faults
// (tolerance, empty, not finite or out of range, not connected, flattening limits).
TPolygonD FlattenCurve(const std::vector<TCurveSegment>& Segments, double ToleranceMM);

// The same for an open chain: from the first segment's P0 to the last one's P3, Closed false.
TPolygonD FlattenOpenCurve(const std::vector<TCurveSegment>& Segments, double ToleranceMM);

// Flattens a closed chain of line and cubic segments (mm) into a validated polygon whose
// edges stay within ToleranceMM of the curve, by adaptive midpoint subdivision. Vertices
// come out in curve order starting at the first segment's P0.
TPolygonD FlattenClosedCurve(const std::vector<TCurveSegment>& Segments, double ToleranceMM);

}  // namespace lumar
