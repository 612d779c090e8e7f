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

// The library's filled paths as a valid region: as they are when they validate; otherwise
// closed by PinchClosingMM; and where the closing keeps a sliver thinner than the tolerance
// (which it does, since it only ever adds), grown by PinchClosingMM without shrinking back.
// The paths come from a union, so only contacts and slivers can make them fail.
TPolygonRegion RegionOfFilledPaths(const TPathsD& Paths) {
  try {
    return FromClipper(Paths);
  } catch (const EContourContact&) {
    // Bridged below.
  }
  const TPathsD grown = InflatePaths(Paths, PinchClosingMM, jtRound, etPolygon, 2.0, GeometryDecimalPrecision,
                                     kPinchArcToleranceMM);
  try {
    return FromClipper(
        InflatePaths(grown, -PinchClosingMM, jtRound, etPolygon, 2.0, GeometryDecimalPrecision, kPinchArcToleranceMM));
  } catch (const EContourContact&) {
    // Grown, a sliver is as wide as the growth; a contact that survives that is raised.
  }
  return FromClipper(grown);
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

TPolygonRegion WithSpikesOutside(const std::vector<TPolygonD>& Polygons, const TPolygonRegion& Region) {
  const auto outside = [&](const TPointD& P) {
    if (LocatePointInRegion(P, Region) != plOutside) return false;
    for (const TPolygonContour& contour : Region.Contours) {
      const auto& q = contour.Polygon.Points;
      for (std::size_t i = 0; i < q.size(); ++i)
        if (PointSegmentDistance(P, q[i], q[(i + 1) % q.size()]) <= PinchClosingMM) return false;
    }
    return true;
  };
  constexpr double w = PinchClosingMM;
  TPathsD bands;
  // The edge from A to B grown by w all round, as a counter-clockwise rectangle.
  const auto band = [&](const TPointD& A, const TPointD& B) {
    const double length = PointDistance(A, B);
    if (!(length > 0)) return;
    const TPointD d{(B.X - A.X) / length * w, (B.Y - A.Y) / length * w};
    const TPointD n{-d.Y, d.X};
    bands.push_back({{A.X - d.X - n.X, A.Y - d.Y - n.Y},
                     {B.X + d.X - n.X, B.Y + d.Y - n.Y},
                     {B.X + d.X + n.X, B.Y + d.Y + n.Y},
                     {A.X - d.X + n.X, A.Y - d.Y + n.Y}});
  };
  for (const TPolygonD& polygon : Polygons) {
    const auto& p = polygon.Points;
    const std::size_t n = p.size();
    if (n < 3) continue;
    std::vector<bool> banded(n, false);  // edge i runs from vertex i to vertex i + 1
    for (std::size_t i = 0; i < n; ++i) {
      const TPointD& a = p[(i + n - 1) % n];
      const TPointD& b = p[i];
      const TPointD& c = p[(i + 1) % n];
      // The fold-back test of validation, at vertex b: the tip of a spike.
      const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
      const double dot = (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y);
      if (!(std::fabs(cross) <= std::max(PointDistance(a, b), PointDistance(b, c)) * GeometryEpsilon && dot < 0) ||
          !outside(b))
        continue;
      // From the tip back and forth along the outline to where it returns to Region.
      for (std::size_t k = 0, from = i; k < n; ++k) {
        const std::size_t edge = (from + n - 1) % n;
        if (banded[edge]) break;
        banded[edge] = true;
        band(p[edge], p[from]);
        from = edge;
        if (!outside(p[from])) break;
      }
      for (std::size_t k = 0, from = i; k < n; ++k) {
        if (banded[from]) break;
        banded[from] = true;
        band(p[from], p[(from + 1) % n]);
        from = (from + 1) % n;
        if (!outside(p[from])) break;
      }
    }
  }
  if (bands.empty()) return Region;
  // Outer contours and bands counter-clockwise, holes clockwise: non-zero filling is the union.
  return RegionOfFilledPaths(Union(ToClipper(Region), bands, frNonZero, GeometryDecimalPrecision));
}

TPolygonRegion MergedRegions(const TPolygonRegion& A, const TPolygonRegion& B) {
  const TPathsD a = ToClipper(A);
  const TPathsD b = ToClipper(B);
  return RegionOfFilledPaths(Union(a, b, frEvenOdd, GeometryDecimalPrecision));
}

}  // namespace lumar
