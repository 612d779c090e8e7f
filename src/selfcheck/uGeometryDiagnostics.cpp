/*
 * Exercises polygon validation, curve flattening, region topology, and clipping and offset
 * operations on small shapes whose exact results can be worked out by hand. Each group builds its
 * own shapes, calls the geometry functions and passes a condition and a name to one shared check
 * routine, which counts the passes. Numeric comparisons and expected errors are first reduced to
 * such a condition. A failed check leaves by exception, so the groups after it do not run and no
 * success line is written. No group uses results of another; only the running count is shared.
 */
#include "selfcheck/uGeometryDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonCollision.h"
#include "geometry/uPolygonOperations.h"
#include "geometry/uPolygonValidation.h"
#include "selfcheck/uCheckLog.h"

namespace lumar {

namespace {

// Counter-clockwise L of area 10 * 4 + 4 * 6 = 64. Its empty notch spans 4 to 10 on both axes,
// inside the bounding box but outside the material.
const TPolygonD kL{{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, true};

class TGeometryChecks {
 public:
  explicit TGeometryChecks(const std::string& forced_failure) : FRoutine(false, forced_failure) {}

  // The total is written only when all four groups return, because a failed check's exception
  // passes straight through this method.
  int Run() {
    TestInvalidGeometry();
    TestBezier();
    TestTopology();
    TestOperations();
    WriteLogLine("SUCCESS: " + std::to_string(FRoutine.Passed) + " geometry checks passed.");
    return FRoutine.Passed;
  }

 private:
  void Check(bool condition, const std::string& name) { FRoutine.Check(condition, name); }

  // The tolerance is inclusive, so 0 demands exact equality, and a NaN actual value fails because
  // its comparison is false. The name handed to Check already contains both formatted values, so a
  // forced failure has to match that longer text.
  void Near(double expected, double actual, double tolerance, const std::string& name) {
    Check(std::fabs(expected - actual) <= tolerance,
          FormatText("%s [expected %.9f, actual %.9f]", name.c_str(), expected, actual));
  }

  // Only EGeometryError counts as the expected refusal. Another exception type leaves this method
  // and ends the run with its own message. The reason given in the error is not compared, just its
  // type.
  void ExpectError(const std::string& name, const std::function<void()>& action) {
    bool raised = false;
    try {
      action();
    } catch (const EGeometryError&) {
      raised = true;
    }
    Check(raised, name);
  }

  // For positive w and h the vertices run counter-clockwise from the lower left corner, which
  // gives a positive signed area.
  static TPolygonD Rect(double x, double y, double w, double h) {
    return TPolygonD{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true};
  }

  static TPolygonRegion Region(const TPolygonD& p) { return BuildRegion({p}); }

  // The largest coordinate difference between the vertices of two polygons of equal size.
  static double LargestVertexShift(const TPolygonD& a, const TPolygonD& b) {
    // A different vertex count starts the result at infinity, and the maximum below can't lower
    // it, so such a pair never passes as unchanged.
    double shift = a.Points.size() == b.Points.size() ? 0 : std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < a.Points.size() && i < b.Points.size(); ++i)
      shift = std::max({shift, std::fabs(a.Points[i].X - b.Points[i].X), std::fabs(a.Points[i].Y - b.Points[i].Y)});
    return shift;
  }

  // Evaluates the cubic directly from its four weights, independently of the flattening code it is
  // used to judge. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so the arch in TestBezier
  // gives (5, 7.5).
  static TPointD CubicPoint(const TCurveSegment& s, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * s.P0.X + b * s.P1.X + c * s.P2.X + d * s.P3.X, a * s.P0.Y + b * s.P1.Y + c * s.P2.Y + d * s.P3.Y};
  }

  void TestInvalidGeometry() {
    TPolygonD open = Rect(0, 0, 10, 10);
    open.Closed = false;
    ExpectError("Open polygon rejected", [&] { ValidatePolygon(open); });
    // The edges (0,0)-(10,10) and (0,10)-(10,0) cross at (5,5).
    ExpectError("Self-intersection rejected",
                [] { ValidatePolygon(TPolygonD{{{0, 0}, {10, 10}, {0, 10}, {10, 0}}, true}); });
    ExpectError("Duplicate consecutive vertex rejected",
                [] { ValidatePolygon(TPolygonD{{{0, 0}, {10, 0}, {10, 0}, {0, 10}}, true}); });
    // The edge from (10,0) to (5,0) runs back over the one before it. The two are neighbours that
    // share a vertex, so a crossing test limited to non-adjacent edges would not notice.
    ExpectError("Adjacent backtracking edge rejected",
                [] { ValidatePolygon(TPolygonD{{{0, 0}, {10, 0}, {5, 0}, {5, 10}, {0, 10}}, true}); });
    ExpectError("Zero area rejected", [] { ValidatePolygon(TPolygonD{{{0, 0}, {5, 0}, {10, 0}}, true}); });
    // A repeated first point at the end is the one duplicate that is accepted: five points go in
    // and the returned polygon has four.
    Check(ValidatePolygon(TPolygonD{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true}).Points.size() == 4,
          "Repeated closing point normalized");
    // The inner square lies within the outer one but shares part of its left edge at x = 0, so it
    // is neither a separate contour nor a proper hole.
    ExpectError("Touching contour topology rejected", [] { BuildRegion({Rect(0, 0, 10, 10), Rect(0, 2, 2, 2)}); });
    ExpectError("Crossing contour topology rejected", [] { BuildRegion({Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)}); });
    TPolygonD nan_polygon = Rect(0, 0, 1, 1);
    nan_polygon.Points[0].X = std::numeric_limits<double>::quiet_NaN();
    ExpectError("Non-finite coordinate rejected", [&] { ValidatePolygon(nan_polygon); });
    ExpectError("Coordinate overflow range rejected", [] { ValidatePolygon(Rect(1000001, 0, 1, 1)); });
  }

  void TestBezier() {
    const TCurveSegment cubic{skCubic, {0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // A line segment keeps its end in P3 and leaves P1 and P2 empty. This one runs from (10,0)
    // back to (0,0) and closes the arch.
    std::vector<TCurveSegment> curve{cubic, TCurveSegment{skLine, {10, 0}, {}, {}, {0, 0}}};
    const TPolygonD fine = FlattenClosedCurve(curve, 0.05);
    const TPolygonD normal = FlattenClosedCurve(curve, 0.1);
    const TPolygonD coarse = FlattenClosedCurve(curve, 0.25);
    Check(fine.Points.size() >= normal.Points.size() && normal.Points.size() >= coarse.Points.size(),
          "Adaptive tolerance changes vertex density");
    // Takes 2001 points on the true curve, finds the distance from each to the nearest polygon
    // edge and keeps the worst. The modulo brings in the closing edge, which is not stored as a
    // repeated vertex. The extra 1e-7 in the check absorbs rounding.
    double max_error = 0;
    for (int i = 0; i <= 2000; ++i) {
      const TPointD p = CubicPoint(cubic, i / 2000.0);
      double nearest = std::numeric_limits<double>::max();
      const auto& pts = fine.Points;
      for (std::size_t k = 0; k < pts.size(); ++k)
        nearest = std::min(nearest, PointSegmentDistance(p, pts[k], pts[(k + 1) % pts.size()]));
      max_error = std::max(max_error, nearest);
    }
    Check(max_error <= 0.05 + 1e-7, "Sampled cubic/chord error within 0.05 mm");
    // With x = 30t^2 - 20t^3 and y = 30t(1 - t), the area under the arch is the integral of 1800
    // t^2 (1 - t)^2, which is 1800 / 30 = 60. The path runs clockwise, hence the absolute value.
    Near(60, std::fabs(SignedPolygonArea(fine)), 1, "Cubic enclosed area approaches analytic area");
    Check(PointDistance(fine.Points.front(), fine.Points.back()) > 1e-7,
          "Closed curve stores no duplicate closing vertex");
    ExpectError("Non-positive flatten tolerance rejected", [&] { FlattenClosedCurve(curve, 0); });
    ExpectError("Unachievable flatten tolerance rejected", [&] { FlattenClosedCurve(curve, 1e-100); });
    // The closing line now ends at (1,0) instead of the start (0,0). This edit has to stay after
    // the other uses of curve, which need it closed.
    curve[1].P3 = {1, 0};
    ExpectError("Open/disconnected curve rejected", [&] { FlattenClosedCurve(curve, 0.1); });
  }

  void TestTopology() {
    const TPolygonD square = Rect(0, 0, 10, 10);
    const TPolygonD hole = Rect(2, 2, 6, 6);
    const TPolygonD island = Rect(4, 4, 2, 2);
    // The outer square comes last on purpose. The checks below rely on contours keeping their
    // input positions, so the hole is index 0, the island index 1 and the hole's parent index 2.
    const TPolygonRegion r = BuildRegion({hole, island, square});
    const TPolygonD l = kL;
    const TPolygonD c{{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {10, 8}, {10, 10}, {0, 10}}, true};

    // 10 * 10 - 6 * 6 + 2 * 2 = 68.
    Near(68, RegionArea(r), 1e-8, "Net area: outer minus hole plus island");
    Check(r.Contours[0].IsHole && r.Contours[0].ParentIndex == 2, "Hole found independent of input order");
    Check(r.Contours[1].Depth == 2 && !r.Contours[1].IsHole, "Island inside hole classified");
    Check(SignedPolygonArea(r.Contours[0].Polygon) < 0, "Hole winding normalized clockwise");
    Check(SignedPolygonArea(hole) > 0, "Topology normalization does not mutate input");
    Check(LocatePointInRegion({1, 1}, r) == plInside, "Outer material point");
    Check(LocatePointInRegion({3, 3}, r) == plOutside, "Hole point is empty");
    Check(LocatePointInRegion({5, 5}, r) == plInside, "Island point is material");
    Check(LocatePointInRegion({2, 3}, r) == plBoundary, "Hole boundary classified explicitly");
    // Two 6 by 3 holes leave 100 - 18 - 18 = 64.
    Near(64, RegionArea(BuildRegion({square, Rect(2, 1, 6, 3), Rect(2, 6, 6, 3)})), 1e-8, "B-like two-hole area");
    Near(64, RegionArea(Region(l)), 1e-8, "Concave L area");
    // The 3 by 3 square at (5,5) is 1 away from both arms of the L, so a clearance of 0.5 holds
    // although it lies wholly within the L's bounding box.
    Check(!RegionsCollide(Region(l), Region(Rect(5, 5, 3, 3)), 0.5), "L notch usable despite overlapping bounding boxes");
    Check(!RegionsCollide(Region(c), Region(Rect(4, 4, 3, 2)), 1), "C opening usable");
    Near(64, std::fabs(SignedPolygonArea(RotatePolygon(l, 45, {0, 0}))), 1e-8, "45 degree rotation preserves area");
    Near(64, std::fabs(SignedPolygonArea(RotatePolygon(l, 1, {0, 0}))), 1e-8, "1 degree rotation preserves area");
    // Mirroring reverses the winding and with it the sign of the area, so only the magnitude is
    // compared.
    Near(100, std::fabs(SignedPolygonArea(MirrorPolygonX(square, 0))), 1e-8, "Mirroring preserves area");
    // Both shifts are non-negative, so a sum of exactly 0 proves that neither square nor l was
    // changed by the rotations and the mirroring above.
    Near(0, LargestVertexShift(square, Rect(0, 0, 10, 10)) + LargestVertexShift(l, kL), 0,
         "Transform does not mutate source array");
    Near(20, PolygonBounds(TranslatePolygon(square, 20, -10)).MinX, 1e-8, "Translation in mm");
    // Builds 100 star-like contours of 20 vertices, 18 degrees apart, with radii cycling through
    // 5, 6 and 7. Their centres move out from x = 20 to x = 2000, so the area comparison also
    // covers growing coordinates. Each contour is turned about its own centre and counts as one
    // check.
    for (int i = 1; i <= 100; ++i) {
      TPolygonD p;
      p.Closed = true;
      for (int j = 0; j < 20; ++j) {
        const double radius = (j % 3) + 5;
        p.Points.push_back({radius * std::cos(j * M_PI / 10) + 20.0 * i, radius * std::sin(j * M_PI / 10)});
      }
      Near(RegionArea(Region(p)), RegionArea(Region(RotatePolygon(p, 45, {20.0 * i, 0}))), 1e-7,
           "Irregular contour rotation " + std::to_string(i));
    }
  }

  void TestOperations() {
    const TPolygonRegion a = Region(Rect(0, 0, 10, 10));
    TPolygonRegion b = Region(Rect(5, 0, 10, 10));
    const TPolygonRegion empty;
    const TPolygonRegion donut = BuildRegion({Rect(0, 0, 10, 10), Rect(2, 2, 6, 6)});

    // The squares cover x from 0 to 10 and from 5 to 15, so the union is 15 * 10, and the overlap
    // and the difference are 5 * 10 each.
    Near(150, RegionArea(UnionRegions(a, b)), 1e-7, "Union area");
    Near(50, RegionArea(IntersectRegions(a, b)), 1e-7, "Intersection area");
    Near(50, RegionArea(SubtractRegions(a, b)), 1e-7, "Difference area");
    Near(100, RegionArea(UnionRegions(a, empty)), 1e-7, "Union with empty region");
    Check(!RegionsCollide(a, empty, 10), "Empty region never collides");
    TPolygonRegion r = OffsetRegion(a, 1, 0.001);
    const TBoundsD grown = PolygonBounds(r.Contours[0].Polygon);
    Near(-1, grown.MinX, 1e-6, "Positive offset min X");
    Near(11, grown.MaxY, 1e-6, "Positive offset max Y");
    // Growing by 1 adds four 10 by 1 strips and four quarter circles of radius 1: 100 + 40 + pi.
    // The 0.05 leaves room for arcs made of chords.
    Near(143.14159265358978, RegionArea(r), 0.05, "Rounded rectangle offset area");
    Near(64, RegionArea(OffsetRegion(a, -1, 0.01)), 1e-6, "Negative offset erodes material");
    // The square is only 5 deep from any side, so an inset of 10 leaves nothing. The outcome is a
    // region without contours, not an error.
    Check(OffsetRegion(a, -10, 0.01).Contours.empty(), "Complete erosion produces empty region");
    // Growing the material by 1 narrows the hole from 2..8 to 3..7 on both axes, so (2.5, 5)
    // becomes material while (5, 5) stays empty.
    r = OffsetRegion(donut, 1, 0.001);
    Check(LocatePointInRegion({2.5, 5}, r) == plInside, "Positive offset shrinks hole");
    Check(LocatePointInRegion({5, 5}, r) == plOutside, "Offset preserves remaining hole");
    // This square is exactly 1 away from the left and lower hole edges. A distance equal to the
    // clearance is allowed, and 1.001 is already too much.
    b = Region(Rect(3, 3, 1, 1));
    Check(!RegionsCollide(donut, b, 1), "Part inside true hole with exact clearance accepted");
    Check(RegionsCollide(donut, b, 1.001), "Insufficient hole clearance rejected");
    // The square lies 3 inside solid material, so no edges meet and the edge distance alone would
    // suggest free space. The collision test needs a containment test as well.
    Check(RegionsCollide(a, b, 0), "Filled containment collides without edge crossing");
    // Rounded to six decimals, 5.0000004 becomes 5 and the square vanishes, so this collision
    // can't be found from an overlap area computed on such a grid.
    b = Region(Rect(5, 5, 4e-7, 4e-7));
    Check(RegionsCollide(a, b, 0), "Sub-clipping-grid containment still collides");
    // The squares share the line x = 10. At clearance 0 contact collides, whereas with a positive
    // clearance an equal distance is accepted, as the next pair of squares shows.
    b = Region(Rect(10, 0, 2, 2));
    Check(RegionsCollide(a, b, 0), "Boundary contact treated as collision");
    b = Region(Rect(12, 0, 2, 2));
    Near(2, RegionBoundaryDistance(a, b), 1e-8, "Boundary distance");
    Check(!RegionsCollide(a, b, 2), "Exact positive clearance accepted");
    Check(RegionsCollide(a, b, 2.001), "Too-small clearance rejected");
    ExpectError("Negative clearance rejected", [&] { RegionsCollide(a, b, -1); });
    // NaN is neither below nor above zero, so a plain test for negative values would let it
    // through.
    ExpectError("NaN clearance rejected", [&] { RegionsCollide(a, b, std::numeric_limits<double>::quiet_NaN()); });
    ExpectError("Infinite offset rejected",
                [&] { OffsetRegion(a, std::numeric_limits<double>::infinity(), 0.01); });
  }

  TCheckRoutine FRoutine;
};

}  // namespace

int RunGeometryChecks(const std::string& ForcedFailure) { return TGeometryChecks(ForcedFailure).Run(); }

}  // namespace lumar
