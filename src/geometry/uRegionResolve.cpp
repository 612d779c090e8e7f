#include "geometry/uRegionResolve.h"

#include <algorithm>
#include <cmath>

#include "geometry/uClipper.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonOperations.h"

namespace lumar {

namespace {

// Coarse arcs suffice: the joins only have to bridge contacts, and every vertex they add is
// one more for validation and the engine.
constexpr double kPinchArcToleranceMM = PinchClosingMM / 4;

// The library's filled paths as a valid region: as they are when they validate, otherwise
// closed by PinchClosingMM. The paths come from a union, so only contacts can make them fail.
TPolygonRegion RegionOfFilledPaths(const TPathsD& Paths) {
  try {
    return FromClipper(Paths);
  } catch (const EContourContact&) {
    // The contact is bridged below; a contact that survives it is raised from there.
  }
  const TPathsD grown = InflatePaths(Paths, PinchClosingMM, jtRound, etPolygon, 2.0, GeometryDecimalPrecision,
                                     kPinchArcToleranceMM);
  return FromClipper(
      InflatePaths(grown, -PinchClosingMM, jtRound, etPolygon, 2.0, GeometryDecimalPrecision, kPinchArcToleranceMM));
}

}  // namespace

TPolygonRegion FilledArea(const std::vector<TPolygonD>& Polygons, bool NonZeroFill) {
  TPathsD subjects;
  subjects.reserve(Polygons.size());
  for (const TPolygonD& polygon : Polygons) {
    for (const TPointD& point : polygon.Points) RequirePoint(point);
    subjects.push_back(GridPolygon(polygon).Points);
  }
  return RegionOfFilledPaths(Union(subjects, NonZeroFill ? frNonZero : frEvenOdd, GeometryDecimalPrecision));
}

bool SpikesInside(const std::vector<TPolygonD>& Polygons, const TPolygonRegion& Region) {
  const auto near_region = [&](const TPointD& P) {
    if (LocatePointInRegion(P, Region) != plOutside) return true;
    for (const TPolygonContour& contour : Region.Contours) {
      const auto& q = contour.Polygon.Points;
      for (std::size_t i = 0; i < q.size(); ++i)
        if (PointSegmentDistance(P, q[i], q[(i + 1) % q.size()]) <= PinchClosingMM) return true;
    }
    return false;
  };
  for (const TPolygonD& polygon : Polygons) {
    const auto& p = polygon.Points;
    const std::size_t n = p.size();
    for (std::size_t i = 0; n >= 3 && i < n; ++i) {
      const TPointD& a = p[(i + n - 1) % n];
      const TPointD& b = p[i];
      const TPointD& c = p[(i + 1) % n];
      // The fold-back test of validation, at vertex b.
      const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
      const double dot = (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y);
      const bool folds =
          std::fabs(cross) <= std::max(PointDistance(a, b), PointDistance(b, c)) * GeometryEpsilon && dot < 0;
      if (folds && !near_region(b)) return false;
    }
  }
  return true;
}

TPolygonRegion MergedRegions(const TPolygonRegion& A, const TPolygonRegion& B) {
  const TPathsD a = ToClipper(A);
  const TPathsD b = ToClipper(B);
  return RegionOfFilledPaths(Union(a, b, frEvenOdd, GeometryDecimalPrecision));
}

}  // namespace lumar
