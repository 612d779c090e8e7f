/*
 * Computes distances, areas, bounds and point locations for polygons and regions, and makes moved,
 * rotated and mirrored copies. Segment distance is built from cross products and point-to-segment
 * distances, and region location combines the answers of single rings by parity. The checked
 * location calls validate the point and hand over to the unchecked ones, which take the ring
 * vertices as given. The transforms share one vertex loop and differ in the map they pass to it.
 */
#include "geometry/uPolygon.h"

#include <algorithm>
#include <cmath>

namespace lumar {

double PointDistance(const TPointD& A, const TPointD& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// Projects P onto the line AB as parameter t and clamps t to the segment, so beyond an end the
// nearest point is that end. For A (0,0), B (10,0) and P (13,4), t is 1.3, clamped to 1, and the
// distance is hypot(3, 4) = 5.
double PointSegmentDistance(const TPointD& P, const TPointD& A, const TPointD& B) {
  const double dx = B.X - A.X;
  const double dy = B.Y - A.Y;
  const double denominator = dx * dx + dy * dy;
  // A zero-length segment would divide zero by zero below, so it is measured as a point.
  if (denominator == 0) return PointDistance(P, A);
  double t = ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / denominator;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot((P.X - A.X) - t * dx, (P.Y - A.Y) - t * dy);
}

double Cross(const TPointD& A, const TPointD& B, const TPointD& C) {
  return (B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X);
}

double SegmentDistance(const TPointD& A, const TPointD& B, const TPointD& C, const TPointD& D) {
  const double d1 = Cross(A, B, C);
  const double d2 = Cross(A, B, D);
  const double d3 = Cross(C, D, A);
  const double d4 = Cross(C, D, B);
  const bool cd_straddles_ab = (d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0);
  const bool ab_straddles_cd = (d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0);
  if (cd_straddles_ab && ab_straddles_cd) return 0;
  // Without a proper crossing the shortest distance is reached at an end of one segment. An end
  // lying on the other segment, with a zero cross product, fails the strict tests above and is
  // measured here.
  return std::min(std::min(PointSegmentDistance(A, C, D), PointSegmentDistance(B, C, D)),
                  std::min(PointSegmentDistance(C, A, B), PointSegmentDistance(D, A, B)));
}

double SignedPolygonArea(const TPolygonD& Polygon) {
  const auto& p = Polygon.Points;
  const std::size_t n = p.size();
  if (n < 3) return 0;
  // Working relative to the first vertex keeps the products small, and so the rounding, for a
  // small polygon far from the origin. For (0,0), (2,0), (2,1), (0,1) the two fan triangles add 2
  // each, and half of 4 is the area 2.
  const TPointD o = p[0];
  double sum = 0;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const std::size_t j = i + 1;
    sum += (p[i].X - o.X) * (p[j].Y - o.Y);
    sum -= (p[j].X - o.X) * (p[i].Y - o.Y);
  }
  return sum * 0.5;
}

TBoundsD UnionBounds(const TBoundsD& A, const TBoundsD& B) {
  if (!A.Valid) return B;
  if (!B.Valid) return A;
  return TBoundsD{std::min(A.MinX, B.MinX), std::min(A.MinY, B.MinY), std::max(A.MaxX, B.MaxX),
                  std::max(A.MaxY, B.MaxY), true};
}

TBoundsD PolygonBounds(const TPolygonD& Polygon) {
  // Starts as empty bounds, which the first union replaces; a polygon without points therefore
  // returns Valid = false.
  TBoundsD b;
  for (const TPointD& p : Polygon.Points) {
    RequirePoint(p);
    b = UnionBounds(b, TBoundsD{p.X, p.Y, p.X, p.Y, true});
  }
  return b;
}

TPointLocation LocatePointUnchecked(const TPointD& P, const TPointD* Points, std::size_t Count) {
  bool inside = false;
  for (std::size_t i = 0; i < Count; ++i) {
    const TPointD& a = Points[i];
    const TPointD& b = Points[i + 1 == Count ? 0 : i + 1];
    // Farther than twice the tolerance from the edge's box means farther than the tolerance
    // from the edge: skip the exact distance.
    const bool near_box = P.X >= std::min(a.X, b.X) - 2 * GeometryEpsilon && P.X <= std::max(a.X, b.X) + 2 * GeometryEpsilon &&
                          P.Y >= std::min(a.Y, b.Y) - 2 * GeometryEpsilon && P.Y <= std::max(a.Y, b.Y) + 2 * GeometryEpsilon;
    if (near_box && PointSegmentDistance(P, a, b) <= GeometryEpsilon) return plBoundary;
    // A vertex exactly at P.Y counts as below the ray, so a boundary passing upward through it is
    // counted once, and a horizontal edge, which would divide by zero, is skipped.
    if ((a.Y > P.Y) != (b.Y > P.Y) && P.X < (b.X - a.X) * (P.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
  }
  return inside ? plInside : plOutside;
}

TPointLocation LocatePoint(const TPointD& P, const TPolygonD& Polygon) {
  RequirePoint(P);
  return LocatePointUnchecked(P, Polygon.Points.data(), Polygon.Points.size());
}

double RegionArea(const TPolygonRegion& Region) {
  double area = 0;
  for (const TPolygonContour& c : Region.Contours) {
    // The absolute value leaves the sign to IsHole, whatever the winding: a 10 x 10 outer ring
    // with a 4 x 4 hole gives 100 - 16 = 84.
    const double a = std::fabs(SignedPolygonArea(c.Polygon));
    area += c.IsHole ? -a : a;
  }
  return area;
}

TPointLocation LocatePointInRegionUnchecked(const TPointD& P, const TPolygonRegion& Region) {
  bool inside = false;
  for (const TPolygonContour& c : Region.Contours) {
    const TPointLocation location = LocatePointUnchecked(P, c.Polygon.Points.data(), c.Polygon.Points.size());
    if (location == plBoundary) return plBoundary;
    // A point on an island lies in the outer ring, the hole and the island: three flips, so it is
    // inside.
    if (location == plInside) inside = !inside;
  }
  return inside ? plInside : plOutside;
}

TPointLocation LocatePointInRegion(const TPointD& P, const TPolygonRegion& Region) {
  RequirePoint(P);
  return LocatePointInRegionUnchecked(P, Region);
}

std::vector<TPolygonD> RegionPolygons(const TPolygonRegion& Region) {
  std::vector<TPolygonD> result;
  result.reserve(Region.Contours.size());
  // Passes on the rings alone, marked closed whatever their own flag says; parent, depth and hole
  // data are dropped.
  for (const TPolygonContour& c : Region.Contours) result.push_back(TPolygonD{c.Polygon.Points, true});
  return result;
}

namespace {

// Applies a vertex map with the check order every transform shares: source vertex, then result.
template <typename Map>
TPolygonD TransformVertices(const TPolygonD& Polygon, Map map) {
  TPolygonD result;
  result.Closed = Polygon.Closed;
  result.Points.resize(Polygon.Points.size());
  for (std::size_t i = 0; i < Polygon.Points.size(); ++i) {
    RequirePoint(Polygon.Points[i]);
    result.Points[i] = map(Polygon.Points[i]);
    RequirePoint(result.Points[i]);
  }
  return result;
}

}  // namespace

TPolygonD TranslatePolygon(const TPolygonD& Polygon, double DX, double DY) {
  // Finiteness is enough here, because an excessive shift is caught when the result vertices are
  // range-checked.
  RequireFinite(DX, "DX");
  RequireFinite(DY, "DY");
  return TransformVertices(Polygon, [&](const TPointD& p) { return TPointD{p.X + DX, p.Y + DY}; });
}

TPolygonD RotatePolygon(const TPolygonD& Polygon, double Degrees, const TPointD& Origin) {
  RequireFinite(Degrees, "Açı");
  RequirePoint(Origin);
  const double radians = Degrees * M_PI / 180.0;
  const double s = std::sin(radians);
  const double c = std::cos(radians);
  return TransformVertices(Polygon, [&](const TPointD& p) {
    const double dx = p.X - Origin.X;
    const double dy = p.Y - Origin.Y;
    return TPointD{Origin.X + c * dx - s * dy, Origin.Y + s * dx + c * dy};
  });
}

TPolygonD MirrorPolygonX(const TPolygonD& Polygon, double AxisX) {
  RequireFinite(AxisX, "Aynalama ekseni");
  // With the axis at 10, X = 3 becomes 17.
  return TransformVertices(Polygon, [&](const TPointD& p) { return TPointD{2 * AxisX - p.X, p.Y}; });
}

}  // namespace lumar
