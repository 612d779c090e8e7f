#include "geometry/uPolygonOperations.h"

#include <cmath>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {

TPathsD ToClipper(const TPolygonRegion& Region) {
  const TPolygonRegion rebuilt = BuildRegion(RegionPolygons(Region));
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
  return FromClipper(Union(ToClipper(A), ToClipper(B), frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion IntersectRegions(const TPolygonRegion& A, const TPolygonRegion& B) {
  return FromClipper(Intersect(ToClipper(A), ToClipper(B), frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion SubtractRegions(const TPolygonRegion& A, const TPolygonRegion& B) {
  return FromClipper(Difference(ToClipper(A), ToClipper(B), frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion ResolveContours(const std::vector<TPolygonD>& Polygons, bool NonZeroFill) {
  TPathsD subjects;
  subjects.reserve(Polygons.size());
  for (const TPolygonD& polygon : Polygons) subjects.push_back(ValidatePolygon(polygon).Points);
  return FromClipper(Union(subjects, NonZeroFill ? frNonZero : frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion OffsetRegion(const TPolygonRegion& Region, double DistanceMM, double ArcToleranceMM) {
  RequireFinite(DistanceMM, "Offset");
  RequireFinite(ArcToleranceMM, "Offset yay toleransı");
  if (std::fabs(DistanceMM) > MaxGeometryCoordinate) throw EGeometryError("Offset desteklenen aralığın dışında.");
  if (ArcToleranceMM <= 0) throw EGeometryError("Offset yay toleransı pozitif olmalıdır.");
  return FromClipper(
      InflatePaths(ToClipper(Region), DistanceMM, jtRound, etPolygon, 2.0, GeometryDecimalPrecision, ArcToleranceMM));
}

}  // namespace lumar
