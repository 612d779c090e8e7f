/*
 * Rounds polygons to the clipping grid, runs the library's boolean and offset calls on them and
 * turns the paths that come back into regions. The set operations and OffsetRegion prepare their
 * input with ToClipper, while ResolveContours rounds and validates each polygon on its own. Every
 * operation ends in FromClipper, so a result that does not validate is raised as an exception, not
 * returned.
 */
#include "geometry/uPolygonOperations.h"

#include <cmath>
#include <cstddef>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {

TPolygonD GridPolygon(const TPolygonD& Polygon) {
  const double scale = ClipperScale(GeometryDecimalPrecision);
  const double inverse = 1.0 / scale;  // as the adapter scales its results back
  const auto snap = [&](double Value) {
    if (!std::isfinite(Value) || std::fabs(Value) > MaxGeometryCoordinate) return Value;
    return ClipperRoundScaled(Value, scale, ClipperCoordinateLimit) * inverse;
  };
  const auto same = [](const TPointD& A, const TPointD& B) { return A.X == B.X && A.Y == B.Y; };
  const std::vector<TPointD>& source = Polygon.Points;
  TPolygonD result{{}, Polygon.Closed};
  result.Points.reserve(source.size());
  std::vector<std::size_t> origin;  // the source vertex of each kept vertex
  origin.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    const TPointD q{snap(source[i].X), snap(source[i].Y)};
    // Only the rounding may merge vertices: an edge validation would have refused stays.
    if (!origin.empty() && same(q, result.Points.back()) &&
        PointDistance(source[i], source[origin.back()]) > GeometryEpsilon)
      continue;
    result.Points.push_back(q);
    // Grows and shrinks in step with result.Points, so the distance tests measure from the source
    // of the last kept vertex, which after a run of dropped ones is not source[i - 1].
    origin.push_back(i);
  }
  // Several trailing vertices may round onto the first, hence the loop. A closing duplicate within
  // GeometryEpsilon stays, and ValidatePolygon removes it.
  while (result.Points.size() > 1 && same(result.Points.back(), result.Points.front()) &&
         PointDistance(source[origin.back()], source[origin.front()]) > GeometryEpsilon) {
    result.Points.pop_back();
    origin.pop_back();
  }
  return result;
}

TPathsD ToClipper(const TPolygonRegion& Region) {
  std::vector<TPolygonD> polygons = RegionPolygons(Region);
  for (TPolygonD& polygon : polygons) polygon = GridPolygon(polygon);
  const TPolygonRegion rebuilt = BuildRegion(polygons);
  TPathsD paths;
  paths.reserve(rebuilt.Contours.size());
  for (const TPolygonContour& contour : rebuilt.Contours) paths.push_back(contour.Polygon.Points);
  return paths;
}

TPolygonRegion FromClipper(const TPathsD& Paths) {
  std::vector<TPolygonD> polygons;
  polygons.reserve(Paths.size());
  for (const TPathD& path : Paths) polygons.push_back(TPolygonD{path, true});
  return BuildRegion(polygons);
}

TPolygonRegion UnionRegions(const TPolygonRegion& A, const TPolygonRegion& B) {
  // Two statements fix the order: as arguments of one call, B could be converted first and its
  // fault raised before A's.
  const TPathsD a = ToClipper(A);
  const TPathsD b = ToClipper(B);
  // Even-odd suits nested contours: a point in a hole lies inside two contours and is empty, one
  // on an island in that hole lies inside three and is filled.
  return FromClipper(Union(a, b, frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion IntersectRegions(const TPolygonRegion& A, const TPolygonRegion& B) {
  const TPathsD a = ToClipper(A);
  const TPathsD b = ToClipper(B);
  return FromClipper(Intersect(a, b, frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion SubtractRegions(const TPolygonRegion& A, const TPolygonRegion& B) {
  const TPathsD a = ToClipper(A);
  const TPathsD b = ToClipper(B);
  return FromClipper(Difference(a, b, frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion ResolveContours(const std::vector<TPolygonD>& Polygons, bool NonZeroFill) {
  TPathsD subjects;
  subjects.reserve(Polygons.size());
  // Polygons may overlap each other, so BuildRegion cannot judge them before the union. Their
  // winding is kept and counts for non-zero filling: the overlap of two counter-clockwise squares
  // has winding 2 and is filled, with opposite windings it has 0 and is empty.
  for (const TPolygonD& polygon : Polygons) subjects.push_back(ValidatePolygon(GridPolygon(polygon)).Points);
  return FromClipper(Union(subjects, NonZeroFill ? frNonZero : frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion OffsetRegion(const TPolygonRegion& Region, double DistanceMM, double ArcToleranceMM) {
  // Finiteness comes first because a NaN would pass both range checks below.
  RequireFinite(DistanceMM, "Offset");
  RequireFinite(ArcToleranceMM, "Offset yay toleransı");
  if (std::fabs(DistanceMM) > MaxGeometryCoordinate) throw EGeometryError("Offset desteklenen aralığın dışında.");
  if (ArcToleranceMM <= 0) throw EGeometryError("Offset yay toleransı pozitif olmalıdır.");
  return FromClipper(
      InflatePaths(ToClipper(Region), DistanceMM, jtRound, etPolygon, 2.0, GeometryDecimalPrecision, ArcToleranceMM));
}

}  // namespace lumar
