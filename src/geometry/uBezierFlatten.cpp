/*
 * Turns a chain of line and cubic segments into polygon vertices within a tolerance. The three
 * entry points share one chain walk, which checks each segment and feeds a flattener that collects
 * the vertices. Only the first start point is added; after that each segment, or flat piece of
 * one, adds just its end, so joints are not doubled.
 */
#include "geometry/uBezierFlatten.h"

#include <algorithm>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {

TPointD Midpoint(const TPointD& A, const TPointD& B) { return TPointD{(A.X + B.X) * 0.5, (A.Y + B.Y) * 0.5}; }

namespace {

class TFlattener {
 public:
  explicit TFlattener(double tolerance) : FTolerance(tolerance) {}

  void AddPoint(const TPointD& p) {
    // Checked before the push, so exactly MaxFlattenVertices points still pass.
    if (FPoints.size() >= MaxFlattenVertices)
      throw EGeometryError("Poligonlaştırma köşe sınırı aşıldı; toleransı artırın.");
    FPoints.push_back(p);
  }

  void Subdivide(const TPointD& p0, const TPointD& p1, const TPointD& p2, const TPointD& p3, int depth) {
    // A cubic stays inside the hull of its four points, so control points near the chord bound the
    // curve's deviation too.
    const double d = std::max(PointSegmentDistance(p1, p0, p3), PointSegmentDistance(p2, p0, p3));
    if (FTolerance >= d) {
      AddPoint(p3);
      return;
    }
    if (depth >= MaxSubdivisionDepth)
      throw EGeometryError("İstenen Bézier toleransı derinlik sınırında sağlanamadı.");
    // Halving at t = 0.5: (0,0), (0,4), (4,4), (4,0) give d1 = (1,3), e = (3,3) and the curve
    // point f = (2,3).
    const TPointD a = Midpoint(p0, p1);
    const TPointD b = Midpoint(p1, p2);
    const TPointD c = Midpoint(p2, p3);
    const TPointD d1 = Midpoint(a, b);
    const TPointD e = Midpoint(b, c);
    const TPointD f = Midpoint(d1, e);
    // First half first, which keeps the vertices in curve order.
    Subdivide(p0, a, d1, f, depth + 1);
    Subdivide(f, e, c, p3, depth + 1);
  }

  std::vector<TPointD>& Points() { return FPoints; }

 private:
  double FTolerance;
  std::vector<TPointD> FPoints;
};

}  // namespace

namespace {

TPolygonD FlattenChain(const std::vector<TCurveSegment>& Segments, double ToleranceMM, bool Closed) {
  RequireFinite(ToleranceMM, "Poligonlaştırma toleransı");
  if (ToleranceMM <= 0) throw EGeometryError("Poligonlaştırma toleransı pozitif olmalıdır.");
  if (Segments.empty()) throw EGeometryError("Eğri boş.");

  TFlattener flattener(ToleranceMM);
  const std::size_t n = Segments.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TCurveSegment& s = Segments[i];
    RequirePoint(s.P0);
    RequirePoint(s.P3);
    // The modulo ties the last segment back to the first; an open chain skips that test.
    if ((Closed || i + 1 < n) && PointDistance(s.P3, Segments[(i + 1) % n].P0) > GeometryEpsilon)
      throw EGeometryError("Eğri açık veya segmentler birbirine bağlı değil.");
    if (i == 0) flattener.AddPoint(s.P0);
    if (s.Kind == skLine) {
      flattener.AddPoint(s.P3);
    } else {
      // Checked for cubics only, since a line ignores P1 and P2.
      RequirePoint(s.P1);
      RequirePoint(s.P2);
      flattener.Subdivide(s.P0, s.P1, s.P2, s.P3, 0);
    }
  }
  return TPolygonD{std::move(flattener.Points()), Closed};
}

}  // namespace

TPolygonD FlattenCurve(const std::vector<TCurveSegment>& Segments, double ToleranceMM) {
  return FlattenChain(Segments, ToleranceMM, true);
}

TPolygonD FlattenOpenCurve(const std::vector<TCurveSegment>& Segments, double ToleranceMM) {
  return FlattenChain(Segments, ToleranceMM, false);
}

TPolygonD FlattenClosedCurve(const std::vector<TCurveSegment>& Segments, double ToleranceMM) {
  return ValidatePolygon(FlattenCurve(Segments, ToleranceMM));
}

}  // namespace lumar
