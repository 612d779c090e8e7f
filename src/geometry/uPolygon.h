#pragma once

// Polygon primitives over plain values (mm, Y up). The distances, Cross and the areas do
// not check their inputs and allocate nothing; they are the innermost operations of the
// collision tests. The transforms check every source and result vertex and return a copy.

#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar {

double PointDistance(const TPointD& A, const TPointD& B);
// Distance from P to the closed segment AB.
double PointSegmentDistance(const TPointD& P, const TPointD& A, const TPointD& B);
// (B − A) × (C − A): positive when C lies left of the directed line A→B.
double Cross(const TPointD& A, const TPointD& B, const TPointD& C);
// Distance between the closed segments AB and CD; 0 when they properly cross.
double SegmentDistance(const TPointD& A, const TPointD& B, const TPointD& C, const TPointD& D);
// Positive for counter-clockwise order; 0 below three vertices.
double SignedPolygonArea(const TPolygonD& Polygon);
TBoundsD PolygonBounds(const TPolygonD& Polygon);
// The smallest bounds holding both; empty bounds are neutral.
TBoundsD UnionBounds(const TBoundsD& A, const TBoundsD& B);
TPointLocation LocatePoint(const TPointD& P, const TPolygonD& Polygon);
// Net material area: holes (IsHole) subtract.
double RegionArea(const TPolygonRegion& Region);
// Even-odd over all contours; IsHole is not consulted.
TPointLocation LocatePointInRegion(const TPointD& P, const TPolygonRegion& Region);
std::vector<TPolygonD> RegionPolygons(const TPolygonRegion& Region);

TPolygonD TranslatePolygon(const TPolygonD& Polygon, double DX, double DY);
// Counter-clockwise by Degrees about Origin.
TPolygonD RotatePolygon(const TPolygonD& Polygon, double Degrees, const TPointD& Origin);
// Mirror about the vertical line X = AxisX; the winding flips.
TPolygonD MirrorPolygonX(const TPolygonD& Polygon, double AxisX);

// Allocation-free location test on a raw vertex array (the same rule as LocatePoint,
// without the input check); used by the hot collision paths.
TPointLocation LocatePointUnchecked(const TPointD& P, const TPointD* Points, std::size_t Count);
TPointLocation LocatePointInRegionUnchecked(const TPointD& P, const TPolygonRegion& Region);

}  // namespace lumar
