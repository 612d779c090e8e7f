/*
 * Exercises the geometry wrapper with shapes whose areas can be worked out by hand, and with
 * random shapes checked through identities between operations. Signed area is the main measure:
 * counter-clockwise outlines count positive and clockwise holes negative, so a sum over paths
 * gives net material. Parameterised suites pair a case struct with a test body, and the other
 * tests cover error reporting, grid rounding and degenerate input. The two overlapping squares
 * kLeft and kRight serve as common operands.
 */
#include "geometry/uClipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>

namespace lumar {
namespace {

const char* const kLibraryFailure = "Geometri kütüphanesi işlemi başarısız oldu.";

TPathD Rect(double X0, double Y0, double X1, double Y1) { return {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}}; }

// Squares 0..10 × 0..10 and 5..15 × 0..10, both counter-clockwise.
const TPathD kLeft = Rect(0, 0, 10, 10);
// The squares share the strip 5..10, of area 50. Their horizontal edges overlap instead of
// crossing, which the triangulation cases also rely on.
const TPathD kRight = Rect(5, 0, 15, 10);

// Compares coordinates exactly and in order. The same contour started from another vertex counts
// as different.
bool SamePath(const TPathD& A, const TPathD& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (A[i].X != B[i].X || A[i].Y != B[i].Y) return false;
  return true;
}

// std::to_string prints six decimals, so two paths that SamePath calls different can print alike
// when they differ by less than that.
std::string Describe(const TPathD& Path) {
  std::string text;
  for (const TPointD& p : Path) text += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
  return text;
}

// ---- booleans ----

struct BooleanCase {
  const char* Name;
  // The table wraps each operation in a lambda because Union is overloaded, and its bare name
  // could not be converted to a std::function.
  std::function<TPathsD(const TPathsD&, const TPathsD&, TFillRule, int)> Op;
  double ExpectedArea;
  std::size_t ExpectedPaths;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const BooleanCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BooleanOnSquares : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanOnSquares, GivesAreaAndCounterClockwiseContours) {
  const BooleanCase& c = GetParam();
  // Neither operand overlaps itself, so both fill rules must agree. Xor, for example, leaves 0..5
  // and 10..15, two paths of 50 each.
  for (TFillRule rule : {frEvenOdd, frNonZero}) {
    const TPathsD result = c.Op({kLeft}, {kRight}, rule, 6);
    EXPECT_NEAR(Area(result), c.ExpectedArea, 1e-9) << c.Name;
    // This is an ASSERT so that the winding loop runs only on the expected number of contours.
    ASSERT_EQ(result.size(), c.ExpectedPaths) << c.Name;
    for (const TPathD& path : result) EXPECT_GT(Area(path), 0) << c.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Clipper, BooleanOnSquares,
                         ::testing::Values(BooleanCase{"union", [](auto& s, auto& c, auto r, int p) { return Union(s, c, r, p); }, 150, 1},
                                           BooleanCase{"intersect", [](auto& s, auto& c, auto r, int p) { return Intersect(s, c, r, p); }, 50, 1},
                                           BooleanCase{"difference", [](auto& s, auto& c, auto r, int p) { return Difference(s, c, r, p); }, 50, 1},
                                           BooleanCase{"xor", [](auto& s, auto& c, auto r, int p) { return Xor(s, c, r, p); }, 100, 2}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(ClipperBoolean, HoleComesBackClockwiseWhateverTheInputWinding) {
  // The subject is given clockwise on purpose. Non-zero filling ignores the sign, and the result
  // must still have a positive outline and a negative hole.
  const TPathsD result = Difference({ReversePath(kLeft)}, {Rect(3, 3, 7, 7)}, frNonZero);
  ASSERT_EQ(result.size(), 2U);
  const double a0 = Area(result[0]);
  const double a1 = Area(result[1]);
  // Taking the maximum and minimum avoids relying on the order in which outline and hole are
  // returned.
  EXPECT_DOUBLE_EQ(std::max(a0, a1), 100);
  EXPECT_DOUBLE_EQ(std::min(a0, a1), -16);
}

TEST(ClipperBoolean, SingleArgumentUnionHonoursFillRule) {
  // The overlap is covered twice: even-odd leaves it empty, non-zero fills it.
  EXPECT_NEAR(Area(Union({kLeft, kRight}, frEvenOdd)), 100, 1e-9);
  // The squares total 200. Even-odd loses the strip from both, 200 - 2·50 = 100, while non-zero
  // counts it once, 200 - 50 = 150.
  EXPECT_NEAR(Area(Union({kLeft, kRight}, frNonZero)), 150, 1e-9);
}

TEST(ClipperBoolean, PathsWithoutAreaGiveAnEmptyResult) {
  // Clipper 6.4.2's Execute fails when no path has an edge; Clipper2 answers with nothing.
  const TPathsD line{{{0, 0}, {10, 0}, {5, 0}}};
  // The three points lie on one line and fold back, so the path has edges but no area.
  EXPECT_TRUE(Union(line, frNonZero).empty());
  EXPECT_TRUE(Union(TPathsD{}, TPathsD{}, frEvenOdd).empty());
  EXPECT_TRUE(Intersect(line, {{{0, 0}, {0, 0}}}, frEvenOdd).empty());
}

TEST(ClipperBoolean, ResultLiesOnTheGrid) {
  // Three decimals give a grid of 0.001: 0.1234567 becomes 123.4567 units, rounds to 123 and comes
  // back as 0.123.
  const TPathsD result = Union({Rect(0.1234567, 0, 1, 1)}, frNonZero, 3);
  ASSERT_EQ(result.size(), 1U);
  double min_x = 1;
  for (const TPointD& p : result[0]) min_x = std::min(min_x, p.X);
  EXPECT_DOUBLE_EQ(min_x, 0.123);
}

// Identities between the operations on random convex polygons.
TPathD RandomConvex(std::mt19937& Rng) {
  std::uniform_real_distribution<double> centre(-5, 5), radius(1, 8), angle(0, 2 * std::numbers::pi);
  std::uniform_int_distribution<int> count(3, 12);
  const double cx = centre(Rng), cy = centre(Rng), r = radius(Rng);
  std::vector<double> angles(count(Rng));
  for (double& a : angles) a = angle(Rng);
  // Points on one circle taken in order of angle form a convex counter-clockwise polygon. Unsorted
  // angles could make it cross itself.
  std::sort(angles.begin(), angles.end());
  TPathD path;
  for (double a : angles) path.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  return path;
}

TEST(ClipperBoolean, RandomConvexAreasSatisfyInclusionExclusion) {
  // The fixed seed repeats the engine's sequence. The distributions may still turn it into
  // different polygons under another standard library.
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 300; ++trial) {
    const TPathD a = RandomConvex(rng);
    const TPathD b = RandomConvex(rng);
    // The single areas also go through Union, so the inputs are rounded to the same grid as in the
    // combined operations before the areas are compared.
    const double area_a = Area(Union({a}, frNonZero));
    const double area_b = Area(Union({b}, frNonZero));
    const double u = Area(Union({a}, {b}, frNonZero));
    const double i = Area(Intersect({a}, {b}, frNonZero));
    const double d_ab = Area(Difference({a}, {b}, frNonZero));
    const double d_ba = Area(Difference({b}, {a}, frNonZero));
    const double x = Area(Xor({a}, {b}, frEvenOdd));
    // Every new intersection vertex is rounded to 1e-6 mm: a few 1e-5 mm² at most.
    const double tol = 1e-4;
    SCOPED_TRACE("trial " + std::to_string(trial) + " A=" + Describe(a) + " B=" + Describe(b));
    EXPECT_GE(i, 0);
    // Inclusion-exclusion: with kLeft and kRight it would read 150 = 100 + 100 - 50. The next
    // three lines tie both differences and the xor to the same intersection.
    EXPECT_NEAR(u, area_a + area_b - i, tol);
    EXPECT_NEAR(d_ab, area_a - i, tol);
    EXPECT_NEAR(d_ba, area_b - i, tol);
    // Even-odd was used for the xor and non-zero for the rest. That is comparable because a convex
    // polygon covers no point twice.
    EXPECT_NEAR(x, u - i, tol);
  }
}

// ---- offsetting and Minkowski sums ----

TEST(ClipperInflate, RoundOffsetOfSquareMatchesMeasuredClipper2Result) {
  const TPathsD result = InflatePaths({kLeft}, 1, jtRound, etPolygon, 2.0, 6, 0.001);
  ASSERT_EQ(result.size(), 1U);
  EXPECT_EQ(result[0].size(), 76U);
  // An ideal offset has area 100 + 40 + π, about 143.1416. The arcs are made of chords, which cut
  // inside the circle, so the result falls about 0.004 short.
  EXPECT_NEAR(Area(result), 143.137495826, 1e-6);
}

struct InflateCase {
  const char* Name;
  TPathsD Paths;
  double Delta;
  TJoinType Join;
  double ExpectedArea;
  // Set per case: results with corners on the grid allow 1e-9, while the square join has
  // irrational corners that get rounded and needs 1e-5.
  double Tolerance;
};
void PrintTo(const InflateCase& Case, std::ostream* Out) { *Out << Case.Name; }

class InflateAreas : public ::testing::TestWithParam<InflateCase> {};

TEST_P(InflateAreas, GivesArea) {
  const InflateCase& c = GetParam();
  // Delta moves every side. A side of 10 becomes 8 at -1 (area 64) and 12 at +1 with mitred
  // corners (area 144). At -6 the opposite sides pass each other and nothing may remain.
  EXPECT_NEAR(Area(InflatePaths(c.Paths, c.Delta, c.Join, etPolygon, 2.0, 6, 0.001)), c.ExpectedArea, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Clipper, InflateAreas,
    ::testing::Values(
        InflateCase{"shrink", {kLeft}, -1, jtRound, 64, 1e-9},
        InflateCase{"zero", {kLeft}, 0, jtRound, 100, 1e-9},
        InflateCase{"miter", {kLeft}, 1, jtMiter, 144, 1e-9},
        // A square join cuts each corner at distance 1 from the vertex: 140 + 4 (1 − (3 − 2√2)).
        InflateCase{"square", {kLeft}, 1, jtSquare, 140 + 4 * (2 * std::numbers::sqrt2 - 2), 1e-5},
        InflateCase{"clockwise input", {ReversePath(kLeft)}, 1, jtMiter, 144, 1e-9},
        // Growing material shrinks the hole: the outline becomes 12 × 12, the hole 2 × 2.
        InflateCase{"hole shrinks", {kLeft, ReversePath(Rect(3, 3, 7, 7))}, 1, jtMiter, 144 - 4, 1e-9},
        InflateCase{"erodes away", {kLeft}, -6, jtRound, 0, 0}),
    [](const auto& test) {
      // GoogleTest accepts only letters, digits and underscores in these names, so the spaces in
      // the readable case names are replaced.
      std::string name = test.param.Name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(ClipperMinkowski, ClosedPathGivesBandWithHole) {
  // The 2 × 2 pattern is swept along the square's outline, not over its interior. The band reaches
  // 1 to each side, giving a 12 × 12 outline and an 8 × 8 hole, hence 144 and -64.
  const TPathsD result = MinkowskiSum(Rect(-1, -1, 1, 1), kLeft, true);
  ASSERT_EQ(result.size(), 2U);
  const double a0 = Area(result[0]);
  const double a1 = Area(result[1]);
  EXPECT_NEAR(std::max(a0, a1), 144, 1e-9);
  EXPECT_NEAR(std::min(a0, a1), -64, 1e-9);
}

TEST(ClipperMinkowski, OpenPathGivesSweptRectangle) {
  const TPathsD result = MinkowskiSum(Rect(-1, -1, 1, 1), {{0, 0}, {10, 0}}, false);
  ASSERT_EQ(result.size(), 1U);
  // Sweeping the pattern from x = 0 to 10 covers -1..11 by -1..1, which is 12 × 2.
  EXPECT_NEAR(Area(result), 24, 1e-9);
}

TEST(ClipperMinkowski, EmptyPathGivesNothing) {
  // An empty path and an empty pattern are both valid input and give an empty result, not an
  // exception.
  EXPECT_TRUE(MinkowskiSum(Rect(-1, -1, 1, 1), {}, false).empty());
  EXPECT_TRUE(MinkowskiSum({}, kLeft, true).empty());
}

// ---- invalid input ----

TEST(ClipperInput, NonFiniteOrOutOfRangeRaisesGeometryError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 1e13 mm is 1e19 units at 6 decimals, beyond Clipper's 2^62.
  const TPathD bad_paths[] = {{{0, 0}, {nan, 0}, {1, 1}}, {{0, 0}, {1, inf}, {1, 1}}, {{0, 0}, {1e13, 0}, {1, 1}}};
  for (const TPathD& bad : bad_paths) {
    SCOPED_TRACE(Describe(bad));
    // The bad path is placed in different operand positions, since each argument has to be checked
    // and not just the first. The lambdas capture by reference and run within the same iteration.
    const std::function<void()> calls[] = {
        [&] { Union({bad}, {kLeft}, frNonZero); },
        [&] { Union({kLeft}, {bad}, frNonZero); },
        [&] { Union({bad}, frEvenOdd); },
        [&] { Intersect({kLeft}, {bad}, frNonZero); },
        [&] { Difference({bad}, {kLeft}, frNonZero); },
        [&] { Xor({bad}, {kLeft}, frEvenOdd); },
        [&] { InflatePaths({bad}, 1, jtRound, etPolygon); },
        [&] { MinkowskiSum(bad, kLeft, true); },
        [&] { MinkowskiSum(kLeft, bad, false); },
        [&] {
          TPathsD triangles;
          Triangulate({bad}, 6, triangles);
        },
    };
    for (const auto& call : calls) {
      try {
        call();
        // Reached only when the call returned normally. It records a failure without stopping, so
        // the remaining calls are still tried.
        ADD_FAILURE() << "no exception";
      } catch (const EGeometryError& e) {
        // Each entry point must report the same message, whichever kind of bad coordinate it was
        // given.
        EXPECT_STREQ(e.what(), kLibraryFailure);
      }
    }
  }
}

TEST(ClipperInput, BadOffsetParametersRaiseGeometryError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(InflatePaths({kLeft}, nan, jtRound, etPolygon), EGeometryError);
  EXPECT_THROW(InflatePaths({kLeft}, 1e13, jtRound, etPolygon), EGeometryError);
  // Here delta is valid and the last argument, the arc tolerance, is not a number.
  EXPECT_THROW(InflatePaths({kLeft}, 1, jtRound, etPolygon, 2.0, 6, nan), EGeometryError);
  // The coordinates are harmless here; the precision of 9 decimals is what must be refused.
  EXPECT_THROW(Union({kLeft}, frNonZero, 9), EGeometryError);
}

TEST(ClipperInput, LargeCoordinatesWithinRangeStillWork) {
  // 1e6 mm is 1e12 units: beyond Clipper's 32-bit fast path, inside its full range.
  const TPathsD result = Intersect({Rect(-1e6, -1e6, 1e6, 1e6)}, {Rect(999990, 0, 1e6 + 10, 10)}, frNonZero);
  // The operands overlap in x from 999990 to 1e6 and in y from 0 to 10, a 10 × 10 square at the
  // far end of the large one.
  EXPECT_NEAR(Area(result), 100, 1e-6);
}

// ---- SimplifyPath ----

struct SimplifyCase {
  const char* Name;
  TPathD Input;
  // The limit is inclusive: a vertex whose distance equals Epsilon is removed.
  double Epsilon;
  // An open path keeps both ends. A closed one may lose any vertex, including the first, and can
  // shrink to two points.
  bool IsClosed;
  TPathD Expected;
};
void PrintTo(const SimplifyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SimplifyPathCases : public ::testing::TestWithParam<SimplifyCase> {};

TEST_P(SimplifyPathCases, GivesExpectedVertices) {
  const SimplifyCase& c = GetParam();
  // Simplifying drops vertices and does not move them, so the survivors can be compared exactly,
  // start vertex included.
  const TPathD result = SimplifyPath(c.Input, c.Epsilon, c.IsClosed);
  EXPECT_TRUE(SamePath(result, c.Expected)) << "got " << Describe(result) << " want " << Describe(c.Expected);
}

// The first row uses an epsilon of 10, far more than its middle point needs, to show that the path
// is kept because of its point count and not its distances.
INSTANTIATE_TEST_SUITE_P(
    Clipper, SimplifyPathCases,
    ::testing::Values(
        SimplifyCase{"fewer_than_four_points_unchanged", {{0, 0}, {1, 0}, {2, 0}}, 10, true, {{0, 0}, {1, 0}, {2, 0}}},
        SimplifyCase{"collinear_midpoint_removed",
                     {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.01, true,
                     {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        // (5, 1) is exactly 1 from the line y = 0: a distance equal to epsilon removes.
        SimplifyCase{"vertex_exactly_epsilon_away_removed",
                     {{0, 0}, {5, 1}, {10, 0}, {10, 10}, {0, 10}}, 1, true,
                     {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        SimplifyCase{"vertex_just_beyond_epsilon_kept",
                     {{0, 0}, {5, 1}, {10, 0}, {10, 10}, {0, 10}}, 0.999, true,
                     {{0, 0}, {5, 1}, {10, 0}, {10, 10}, {0, 10}}},
        SimplifyCase{"open_path_keeps_endpoints", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1, false, {{0, 0}, {3, 0}}},
        SimplifyCase{"closed_path_can_drop_to_two_points", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1, true, {{2, 0}, {3, 0}}},
        // (6, 0.1) lies nearer its line than (4, 0.2) and goes first; after that (4, 0.2)
        // is 0.2 from y = 0, beyond epsilon, and stays.
        SimplifyCase{"nearer_successor_removed_first",
                     {{0, 0}, {4, 0.2}, {6, 0.1}, {10, 0}, {10, 10}, {0, 10}}, 0.15, true,
                     {{0, 0}, {4, 0.2}, {10, 0}, {10, 10}, {0, 10}}},
        // Vertex 0 of a closed path is measured against its wrap-around neighbours.
        SimplifyCase{"closed_path_removes_vertex_zero",
                     {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0.01, true,
                     {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        SimplifyCase{"open_path_keeps_vertex_zero",
                     {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0.01, false,
                     {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}),
    [](const auto& test) { return std::string(test.param.Name); });

// ---- scaling, area, reversal ----

TEST(ClipperScaling, ScalePathRoundsHalvesAwayFromZero) {
  // Each coordinate separates this rounding from others: 2.5 gives 3, where rounding halves to
  // even would give 2, and -0.5 gives -1, where rounding halves up would give 0.
  const TPathD scaled = ScalePath({{0.5, -0.5}, {2.5, -2.5}, {0.25, 1.7}}, 1);
  EXPECT_TRUE(SamePath(scaled, {{1, -1}, {3, -3}, {0, 2}})) << Describe(scaled);
  // This variant keeps fractions. Rounding would turn both coordinates into zero.
  const TPathD unscaled = ScalePathD({{1, -2}}, 1e-6);
  EXPECT_TRUE(SamePath(unscaled, {{1e-6, -2e-6}})) << Describe(unscaled);
}

TEST(ClipperArea, SignFollowsWinding) {
  EXPECT_DOUBLE_EQ(Area(kLeft), 100);
  EXPECT_DOUBLE_EQ(Area(ReversePath(kLeft)), -100);
  EXPECT_DOUBLE_EQ(Area(TPathD{{0, 0}, {1, 1}}), 0);
  // The reversed hole counts negative, so the sum is 100 - 16.
  EXPECT_DOUBLE_EQ(Area(TPathsD{kLeft, ReversePath(Rect(3, 3, 7, 7))}), 84);
  // The whole sequence is turned round, so the start vertex changes along with the winding.
  EXPECT_TRUE(SamePath(ReversePath({{1, 2}, {3, 4}, {5, 6}}), {{5, 6}, {3, 4}, {1, 2}}));
}

// ---- Triangulate ----

int Code(TTriangulateResult Result) { return static_cast<int>(Result); }

struct TriangulateCase {
  const char* Name;
  TPathsD Paths;
  // Net even-odd material. The island case, for example, is 100 - 36 + 4 = 68, and the L shape is
  // 10·4 + 4·6 = 64.
  double ExpectedArea;
};
void PrintTo(const TriangulateCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TriangulateRegions : public ::testing::TestWithParam<TriangulateCase> {};

// The triangles must cover exactly the even-odd material: their areas add up to it and
// their union differs from the region by nothing.
TEST_P(TriangulateRegions, CoversMaterialWithCounterClockwiseTriangles) {
  const TriangulateCase& c = GetParam();
  TPathsD triangles;
  // The result code is checked first and fatally, because the triangles mean nothing unless the
  // call succeeded.
  ASSERT_EQ(Code(Triangulate(c.Paths, 6, triangles)), Code(trSuccess));
  double sum = 0;
  for (const TPathD& t : triangles) {
    ASSERT_EQ(t.size(), 3U);
    // Strictly positive area demands counter-clockwise order and also rules out triangles with no
    // area.
    EXPECT_GT(Area(t), 0) << Describe(t);
    sum += Area(t);
  }
  EXPECT_NEAR(sum, c.ExpectedArea, 1e-9);
  const TPathsD material = Union(c.Paths, frEvenOdd);
  EXPECT_NEAR(std::fabs(Area(material)), c.ExpectedArea, 1e-9);
  // The sum alone could hide an overlap that makes up for a gap of equal size. An empty difference
  // from the material excludes that.
  EXPECT_NEAR(Area(Xor(Union(triangles, frNonZero), material, frNonZero)), 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Clipper, TriangulateRegions,
    ::testing::Values(
        TriangulateCase{"l_shape", {{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}}, 64},
        TriangulateCase{"square_with_hole", {kLeft, ReversePath(Rect(3, 3, 7, 7))}, 84},
        // Nesting decides holes, not winding.
        TriangulateCase{"counter_clockwise_hole", {kLeft, Rect(3, 3, 7, 7)}, 84},
        TriangulateCase{"island_in_hole", {kLeft, ReversePath(Rect(2, 2, 8, 8)), Rect(4, 4, 6, 6)}, 68},
        TriangulateCase{"collinear_vertices_kept", {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}}, 100},
        TriangulateCase{"closing_duplicate_and_repeats", {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, 100},
        // A hole lying against the outer edge: the shared stretch is covered twice and
        // does not separate material.
        TriangulateCase{"hole_sharing_outer_edge", {kLeft, ReversePath(Rect(0, 2, 3, 8))}, 82},
        // Squares overlapping along stretches of their edges, meeting only at vertices:
        // even-odd material is both squares minus their overlap.
        TriangulateCase{"rings_overlapping_along_edges", {kLeft, kRight}, 100},
        TriangulateCase{"rings_sharing_a_vertex", {Rect(0, 0, 5, 5), Rect(5, 5, 10, 10)}, 50},
        TriangulateCase{"separate_outers", {Rect(0, 0, 1, 1), Rect(3, 0, 4, 2)}, 3}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(ClipperTriangulate, CrossingRingsReportIntersection) {
  // Filled beforehand so that the emptiness check below proves a failed call clears old output.
  TPathsD triangles{{{1, 1}, {2, 1}, {2, 2}}};
  // These outlines cross at (10, 5) and (5, 10), inside edges of both. kLeft and kRight overlap
  // too but meet only at vertices, and that pair is expected to succeed.
  EXPECT_EQ(Code(Triangulate({kLeft, Rect(5, 5, 15, 15)}, 6, triangles)), Code(trPathsIntersect));
  EXPECT_TRUE(triangles.empty());
  // A self-crossing bow tie.
  EXPECT_EQ(Code(Triangulate({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 6, triangles)), Code(trPathsIntersect));
}

TEST(ClipperTriangulate, DegenerateInputFails) {
  const TPathsD cases[] = {
      {},
      {{{0, 0}, {1, 0}}},
      {kLeft, {{0, 0}, {1, 1}}},
      {{{0, 0}, {1e-8, 0}, {0, 1e-8}}},  // collapses to one grid point
      {{{0, 0}, {1, 0}, {2, 0}}},        // all on one line
  };
  // One unusable path fails the whole call, even beside a valid square. In the grid case 1e-8 is
  // 0.01 units at 6 decimals and rounds to 0.
  for (const TPathsD& paths : cases) {
    TPathsD triangles;
    EXPECT_EQ(Code(Triangulate(paths, 6, triangles)), Code(trFail)) << paths.size();
  }
}

TEST(ClipperTriangulate, RandomStarPolygonsAreCoveredExactly) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> radius(1, 10);
  for (int trial = 0; trial < 50; ++trial) {
    // The vertex count runs from 5 to 54. Angles rise evenly around the origin, so the outline
    // does not cross itself whatever radii are drawn.
    const int n = 5 + trial;
    TPathD star;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * i / n;
      const double r = radius(rng);
      // Rounding to six decimals puts the vertices on the grid beforehand. Otherwise the
      // triangulation would work on slightly moved points, and its total could miss Area(star) by
      // more than 1e-9.
      star.push_back({std::round(r * std::cos(a) * 1e6) / 1e6, std::round(r * std::sin(a) * 1e6) / 1e6});
    }
    TPathsD triangles;
    ASSERT_EQ(Code(Triangulate({star}, 6, triangles)), Code(trSuccess));
    double sum = 0;
    for (const TPathD& t : triangles) sum += Area(t);
    EXPECT_NEAR(sum, Area(star), 1e-9) << "trial " << trial;
  }
}

}  // namespace
}  // namespace lumar
