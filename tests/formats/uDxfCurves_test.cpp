/*
 * Checks the conversion of arcs, bulges, ellipses and splines into chains of lines and cubic
 * Bézier pieces. The results are compared with mathematics worked out separately here: At
 * evaluates a piece, BasisPoint evaluates a B-spline from its definition, and circles and ellipses
 * are tested by their equations. Most tests first see that the pieces join end to end, then that
 * they follow the curve. The last tests cover sweep angles and affine maps.
 */
#include "formats/dxf/uDxfCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lumar::formats {
namespace {

constexpr double kPi = std::numbers::pi;

// A line uses just P0 and P3. Any other kind is taken as a cubic Bézier with weights that add up
// to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
TPointD At(const TCurveSegment& S, double t) {
  if (S.Kind == skLine) return {S.P0.X + (S.P3.X - S.P0.X) * t, S.P0.Y + (S.P3.Y - S.P0.Y) * t};
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * S.P0.X + b * S.P1.X + c * S.P2.X + d * S.P3.X, a * S.P0.Y + b * S.P1.Y + c * S.P2.Y + d * S.P3.Y};
}

void ExpectNear(const TPointD& A, const TPointD& B, double Tolerance) {
  EXPECT_NEAR(A.X, B.X, Tolerance);
  EXPECT_NEAR(A.Y, B.Y, Tolerance);
}

// Every piece starts where the one before ended.
void ExpectConnected(const std::vector<TCurveSegment>& S) {
  // An empty chain or a single piece passes, so tests that depend on the number of pieces check it
  // themselves.
  for (std::size_t i = 1; i < S.size(); ++i) ExpectNear(S[i].P0, S[i - 1].P3, 1e-12);
}

TEST(DxfCurves, ArcsStayOnTheirCircleInQuarterTurns) {
  struct TCase {
    double Start, Sweep;
    std::size_t Pieces;
  };
  // The pieces are the sweep in quarter turns, rounded up: 2 pi gives 4 and 0.1 still gives 1. A
  // negative sweep runs clockwise, and its size decides the count.
  for (const TCase c : {TCase{0, 2 * kPi, 4}, TCase{0.3, kPi / 2, 1}, TCase{1, -3 * kPi / 2, 3}, TCase{2, 0.1, 1}}) {
    const auto s = ArcSegments({5, -2}, 10, c.Start, c.Sweep);
    ASSERT_EQ(s.size(), c.Pieces);
    ExpectConnected(s);
    ExpectNear(s.front().P0, {5 + 10 * std::cos(c.Start), -2 + 10 * std::sin(c.Start)}, 1e-12);
    ExpectNear(s.back().P3, {5 + 10 * std::cos(c.Start + c.Sweep), -2 + 10 * std::sin(c.Start + c.Sweep)}, 1e-12);
    for (const TCurveSegment& piece : s)
      for (double t = 0; t <= 1; t += 0.125) {
        const TPointD p = At(piece, t);
        // A cubic cannot follow a circle exactly; over a quarter turn it strays by just under 3e-4
        // of the radius, here 0.003.
        EXPECT_NEAR(std::hypot(p.X - 5, p.Y + 2), 10, 10 * 3e-4);
      }
  }
}

TEST(DxfCurves, BulgeTurnsCounterClockwiseWhenPositive) {
  // A bulge of 1 is a half circle; from (0, 0) to (2, 0) counter-clockwise passes (1, -1).
  const auto half = BulgeSegments({0, 0}, {2, 0}, 1);
  ExpectConnected(half);
  // The tolerance is 0: the end points must be the given ones, not values recomputed from an
  // angle, or neighbouring pieces of an outline could fail to meet.
  ExpectNear(half.front().P0, {0, 0}, 0);
  ExpectNear(half.back().P3, {2, 0}, 0);
  // The half circle is two quarter turns, so the first piece ends halfway, at the lowest point.
  ExpectNear(half.front().P3, {1, -1}, 1e-12);
  ExpectNear(BulgeSegments({0, 0}, {2, 0}, -1).front().P3, {1, 1}, 1e-12);
  // A quarter arc: bulge tan(pi / 8), radius 1 around (0, 0) from (1, 0) to (0, 1).
  const auto quarter = BulgeSegments({1, 0}, {0, 1}, std::tan(kPi / 8));
  ASSERT_EQ(quarter.size(), 1u);
  const TPointD middle = At(quarter.front(), 0.5);
  EXPECT_NEAR(std::hypot(middle.X, middle.Y), 1, 3e-4);
  // The middle is near (0.707, 0.707); this rules out the far side of the same circle.
  EXPECT_GT(middle.X, 0.7);
  EXPECT_EQ(BulgeSegments({0, 0}, {3, 4}, 0).front().Kind, skLine);
}

TEST(DxfCurves, EllipseFollowsItsAxes) {
  const TPointD center{1, 2}, major{6, 8};  // major radius 10, ratio 0.5
  const auto s = EllipseSegments(center, major, 0.5, 0, 2 * kPi);
  ASSERT_EQ(s.size(), 4u);
  ExpectConnected(s);
  const double c = 0.6, n = 0.8;  // the major axis' direction
  for (const TCurveSegment& piece : s)
    for (double t = 0; t <= 1; t += 0.125) {
      const TPointD p = At(piece, t);
      // The point is turned back into the ellipse's own axes, u along the major and v along the
      // minor one, where the curve satisfies (u / 10)² + (v / 5)² = 1.
      const double u = (p.X - center.X) * c + (p.Y - center.Y) * n;
      const double v = -(p.X - center.X) * n + (p.Y - center.Y) * c;
      EXPECT_NEAR(std::hypot(u / 10, v / 5), 1, 5e-4);
    }
  // An arc from the end of the minor axis to the far end of the major axis.
  const auto arc = EllipseSegments(center, major, 0.5, kPi / 2, kPi);
  // Angles are the ellipse's parameter, counted from the major axis. At pi / 2 the offset is 5 *
  // (-0.8, 0.6) = (-4, 3); at pi it is the major axis reversed, (-6, -8).
  ExpectNear(arc.front().P0, {center.X - 4, center.Y + 3}, 1e-12);
  ExpectNear(arc.back().P3, {center.X - 6, center.Y - 8}, 1e-12);
}

// The B-spline written out from its basis functions (Cox-de Boor), without knot insertion.
TPointD BasisPoint(int Degree, const std::vector<double>& U, const std::vector<TPointD>& P, double u) {
  const std::size_t n = P.size();
  std::vector<double> N(U.size() - 1, 0.0);
  // Degree 0: 1 on the half-open span that holds u, 0 elsewhere. Spans of no width never match.
  for (std::size_t i = 0; i + 1 < U.size(); ++i) N[i] = U[i] <= u && u < U[i + 1] ? 1 : 0;
  // At the end of the domain a clamped curve has no half-open span holding u, and the sum would be
  // 0. The last span with width is used instead: for the first knots below, u = 4 takes the span
  // from 2 to 4.
  if (u >= U[n]) {
    for (std::size_t i = U.size() - 1; i-- > 0;)
      if (U[i] < U[i + 1] && U[i + 1] <= U[n]) {
        std::fill(N.begin(), N.end(), 0.0);
        N[i] = 1;
        break;
      }
  }
  for (int p = 1; p <= Degree; ++p)
    for (std::size_t i = 0; i + p + 1 < U.size(); ++i) {
      // Each pass raises the degree by one in place, which works because i ascends and N[i + 1]
      // still has the lower degree. Terms over repeated knots count as 0 instead of dividing by
      // zero.
      const double a = U[i + p] > U[i] ? (u - U[i]) / (U[i + p] - U[i]) * N[i] : 0;
      const double b = U[i + p + 1] > U[i + 1] ? (U[i + p + 1] - u) / (U[i + p + 1] - U[i + 1]) * N[i + 1] : 0;
      N[i] = a + b;
    }
  TPointD out;
  for (std::size_t i = 0; i < n; ++i) {
    out.X += N[i] * P[i].X;
    out.Y += N[i] * P[i].Y;
  }
  return out;
}

TEST(DxfCurves, SplinePiecesAreTheBSpline) {
  const std::vector<TPointD> controls{{0, 0}, {10, 20}, {30, 25}, {40, 0}, {55, -10}, {70, 5}, {80, 30}};
  struct TCase {
    int Degree;
    std::vector<double> Knots;
  };
  // Each knot vector has controls + degree + 1 entries: 7 + 3 + 1 = 11 for the cubics, then 10 and
  // 9.
  const TCase cases[] = {
      {3, {0, 0, 0, 0, 1, 2, 2, 4, 4, 4, 4}},     // clamped, a double interior knot
      {3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},    // uniform, not clamped (as periodic curves are stored)
      {2, {0, 0, 0, 1, 2, 3, 4, 5, 5, 5}},
      {1, {0, 0, 1, 2, 3, 4, 5, 6, 6}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Degree);
    const auto s = SplineSegments(c.Degree, c.Knots, controls, {});
    ExpectConnected(s);
    // The curve exists between these two knots only. For the uniform case that is 3 to 7, although
    // the knots run from 0 to 10.
    const double first = c.Knots[static_cast<std::size_t>(c.Degree)], last = c.Knots[controls.size()];
    ExpectNear(s.front().P0, BasisPoint(c.Degree, c.Knots, controls, first), 1e-9);
    ExpectNear(s.back().P3, BasisPoint(c.Degree, c.Knots, controls, last), 1e-9);
    // Each piece against the curve over its span.
    std::vector<double> breaks;
    // Repeated knots make no piece: the first case has 0, 1, 2, 2, 4 in its domain, so the breaks
    // are 0, 1, 2, 4 and three pieces are expected.
    for (std::size_t i = static_cast<std::size_t>(c.Degree); i <= controls.size(); ++i)
      if (breaks.empty() || c.Knots[i] > breaks.back()) breaks.push_back(c.Knots[i]);
    ASSERT_EQ(s.size(), breaks.size() - 1);
    for (std::size_t k = 0; k < s.size(); ++k)
      for (double t = 0; t < 1; t += 0.1)
        ExpectNear(At(s[k], t), BasisPoint(c.Degree, c.Knots, controls, breaks[k] + (breaks[k + 1] - breaks[k]) * t), 1e-9);
  }
  // Weights that differ make a rational curve, followed by lines through its points.
  const std::vector<double> weights{1, 2, 1, 1, 3, 1, 1};
  const auto rational = SplineSegments(3, cases[0].Knots, controls, weights, 8);
  ExpectConnected(rational);
  // Clamped ends put the curve on its first and last control points whatever the weights.
  ExpectNear(rational.front().P0, controls.front(), 1e-9);
  ExpectNear(rational.back().P3, controls.back(), 1e-9);
  // Three spans with width, each cut into the 8 lines asked for.
  EXPECT_EQ(rational.size(), 3u * 8);
}

TEST(DxfCurves, InconsistentSplinesAreRefused) {
  const std::vector<TPointD> four{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  EXPECT_THROW(SplineSegments(3, {0, 0, 0, 1, 1, 1}, four, {}), EGeometryError);       // too few knots
  EXPECT_THROW(SplineSegments(3, {0, 0, 0, 0, 1, 1, 1, 0.5}, four, {}), EGeometryError);  // decreasing
  // Nine knots are the right number for four points at degree 4, so the count is not what gets
  // this refused.
  EXPECT_THROW(SplineSegments(4, {0, 0, 0, 0, 0, 1, 1, 1, 1}, four, {}), EGeometryError);  // degree
  EXPECT_THROW(SplineSegments(3, {0, 0, 0, 0, 0, 0, 0, 0}, four, {}), EGeometryError);     // empty domain
}

TEST(DxfCurves, FitPointCurvesPassThroughTheirPoints) {
  const std::vector<TPointD> open{{0, 0}, {10, 5}, {20, 0}, {30, 8}, {45, 2}};
  std::vector<TPointD> closed = open;
  // Repeating the first point closes the curve and adds one piece.
  closed.push_back(open.front());
  for (const auto& points : {open, closed}) {
    const auto s = FitPointSegments(points);
    ASSERT_EQ(s.size(), points.size() - 1);
    ExpectConnected(s);
    for (std::size_t i = 0; i < s.size(); ++i) ExpectNear(s[i].P0, points[i], 1e-9);
    ExpectNear(s.back().P3, points.back(), 1e-9);
  }
  // Given end tangents set the directions the curve leaves and arrives in.
  const auto s = FitPointSegments(open, {0, 1}, {1, 0});
  // A cubic leaves P0 towards P1 and reaches P3 from P2. Leaving straight up puts P1 above the
  // start; arriving rightwards puts P2 left of the end at the same height.
  EXPECT_NEAR(s.front().P1.X, 0, 1e-9);
  EXPECT_GT(s.front().P1.Y, 0);
  EXPECT_NEAR(s.back().P2.Y, open.back().Y, 1e-9);
  EXPECT_LT(s.back().P2.X, open.back().X);
  // Two equal points span no length to run a curve through.
  EXPECT_THROW(FitPointSegments({{1, 1}, {1, 1}}), EGeometryError);
}

TEST(DxfCurves, LongSplinesAreTheirBSplineAndPassThroughTheirFitPoints) {
  // 12,500 control points: each piece still the curve over its own span.
  std::vector<TPointD> controls;
  for (int i = 0; i < 12500; ++i) controls.push_back({i * 0.5, (i % 7) * 0.3 + std::sin(i * 0.01)});
  std::vector<double> knots{0, 0, 0};
  // With i = 0 this adds the fourth zero, and the three copies below clamp the end: 3 + 12498 + 3
  // = 12504 knots. Steps are 0.11 or 0.08, so no interior knot repeats and there are 12497 pieces.
  for (int i = 0; i <= 12500 - 3; ++i) knots.push_back(i * 0.1 + (i % 3) * 0.01);
  knots.insert(knots.end(), 3, knots.back());
  const auto s = SplineSegments(3, knots, controls, {});
  ASSERT_EQ(s.size(), controls.size() - 3);
  ExpectConnected(s);
  // A sample of 13 pieces, as BasisPoint walks all the knots for every point. Piece k spans knots
  // k + 3 to k + 4.
  for (std::size_t k = 0; k < s.size(); k += 997)
    ExpectNear(At(s[k], 0.5), BasisPoint(3, knots, controls, (knots[k + 3] + knots[k + 4]) / 2), 1e-9);
  // 20,000 fit points, spaced unevenly: the curve meets every one.
  std::vector<TPointD> points;
  // Every fifth step goes back 0.02 in X; the alternating 0.2 in Y keeps neighbouring points
  // apart.
  for (int i = 0; i < 20000; ++i) points.push_back({i * 0.1 + (i % 5) * 0.03, std::sin(i * 0.05) + (i % 2) * 0.2});
  const auto fit = FitPointSegments(points);
  ASSERT_EQ(fit.size(), points.size() - 1);
  ExpectConnected(fit);
  for (std::size_t i = 0; i < fit.size(); ++i) ExpectNear(fit[i].P0, points[i], 1e-9);
  ExpectNear(fit.back().P3, points.back(), 1e-9);
}

TEST(DxfCurves, SweepsEndWithinOneTurnOfTheirStart) {
  struct TCase {
    double Start, End, Sweep;
  };
  // An end before its start moves up by whole turns, even 100,000 of them, and an equal one means
  // a full turn. An end already past its start is kept, so 10 stays 10 though it exceeds one turn.
  for (const TCase c : {TCase{0, 1, 1}, TCase{1, 0, 2 * kPi - 1}, TCase{0, 0, 2 * kPi}, TCase{0, 2 * kPi, 2 * kPi},
                        TCase{5, 5 - 1e5 * 2 * kPi - 0.5, 2 * kPi - 0.5}, TCase{0, 10, 10}}) {
    EXPECT_NEAR(SweepEnd(c.Start, c.End) - c.Start, c.Sweep, 1e-6) << c.Start << " " << c.End;
  }
}

TEST(DxfCurves, AffineMapsCompose) {
  // The map written last applies first: (1, 1) is scaled to (2, 3), turned to (-3, 2) and moved to
  // (97, 2).
  const TAffine map = TAffine::Translation(100, 0).After(TAffine::Rotation(kPi / 2)).After(TAffine::Scale(2, 3));
  ExpectNear(map.Apply({1, 1}), {97, 2}, 1e-12);
  const auto reversed = Reversed(Transformed({LineSegment({0, 0}, {1, 0})}, map));
  ExpectNear(reversed.front().P0, {100, 2}, 1e-12);
  ExpectNear(reversed.front().P3, {100, 0}, 1e-12);
}

}  // namespace
}  // namespace lumar::formats
