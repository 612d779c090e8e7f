/*
 * Checks the operations on convex rings: telling whether a ring is convex, building a hull,
 * cutting concave material into convex pieces and adding two convex rings. Fixed cases pin down
 * vertex order, winding and degenerate input. The broader cases compare regions instead, because
 * the same shape may come back with other vertices. The sums are measured against the hull of all
 * pairwise vertex sums, so a fault in ConvexHullPath can also show up as a failing sum test.
 */
#include "nesting/internal/uConvexNfp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "geometry/GeometryFixtures.h"
#include "geometry/uPolygon.h"

namespace lumar {
namespace {

// Counter-clockwise from (x, y) for a positive size. Tests that compare corner by corner rely on
// this order, and holes are made by reversing it.
TPathD Square(double x, double y, double size) { return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}; }

const TPathD kL = testing::kLShape.Points;

TPathD Translated(const TPathD& path, double dx, double dy) {
  TPathD result;
  for (const TPointD& p : path) result.push_back({p.X + dx, p.Y + dy});
  return result;
}

// Triangles come back on the 1e-6 mm grid; inputs on it keep the area comparisons exact.
TPathD OnGrid(const TPathD& path) { return ScalePathD(ScalePath(path, 1e6), 1e-6); }

// Reference for SumConvex: the Minkowski sum of two convex polygons is the hull of every vertex of
// one added to every vertex of the other. A pentagon and a rectangle give 5 * 4 = 20 candidates.
// For concave input the hull would fill the dents, so both paths must be convex.
TPathD VertexSumHull(const TPathD& a, const TPathD& b) {
  TPathD sums;
  for (const TPointD& p : a)
    for (const TPointD& q : b) sums.push_back({p.X + q.X, p.Y + q.Y});
  return ConvexHullPath(sums);
}

// Measures to the outline, not the area, so a point deep inside the ring is also far away. The
// modulo adds the closing edge from the last vertex to the first; an empty ring gives infinity.
double DistanceToRing(const TPointD& p, const TPathD& ring) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < ring.size(); ++i)
    best = std::min(best, PointSegmentDistance(p, ring[i], ring[(i + 1) % ring.size()]));
  return best;
}

// Zero when both sides cover the same region, whatever their start vertex or vertex count. The
// clipping rounds to 6 decimals, so callers compare with a small tolerance rather than with zero.
double SymmetricDifferenceArea(const TPathsD& a, const TPathsD& b) { return std::fabs(Area(Xor(a, b, frNonZero, 6))); }

struct TConvexCase {
  std::string Name;
  TPathD Path;
  bool Convex;
};

// A ring is convex when its turns share one sign, whichever that is. The 1e-6 dent turns by 5 *
// -1e-6 - 1e-6 * 5 = -1e-5 against positive corners, so it fails. A straight vertex is tolerated,
// but a ring made only of straight vertices is not convex. The bowtie turns twice each way.
TEST(ConvexPath, ClassifiesRingsByTurnDirection) {
  const std::vector<TConvexCase> cases = {
      {"counter-clockwise square", Square(0, 0, 10), true},
      {"clockwise square", ReversePath(Square(0, 0, 10)), true},
      {"square with a vertex in the middle of an edge", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"dent below the collinearity threshold", {{0, 0}, {5, -1e-10}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"dent above the collinearity threshold", {{0, 0}, {5, 1e-6}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"L shape", kL, false},
      {"bowtie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
      {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}, false},
      {"four collinear points", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
      {"two points", {{0, 0}, {1, 0}}, false},
      {"empty", {}, false},
  };
  for (const TConvexCase& c : cases) EXPECT_EQ(ConvexPath(c.Path), c.Convex) << c.Name;
}

// The sign gives the side: positive for a left turn, negative for a right turn, zero for straight
// on. The first case is 2 * 3 - 0 * 0 = 6, twice the area of the triangle.
TEST(ConvexPathCross, MeasuresTheTurnAtTheMiddlePoint) {
  EXPECT_DOUBLE_EQ(nfp::Cross({0, 0}, {2, 0}, {2, 3}), 6);
  EXPECT_DOUBLE_EQ(nfp::Cross({0, 0}, {2, 0}, {2, -3}), -6);
  EXPECT_DOUBLE_EQ(nfp::Cross({0, 0}, {2, 0}, {5, 0}), 0);
}

// (5, 5) lies inside and (5, 0) in the middle of an edge, so both must go. Two points share the
// lowest x; the one with the lower y comes first. Exact comparison works because hull corners are
// input points, not computed ones.
TEST(ConvexHullPath, KeepsOnlyCornersCounterClockwiseFromLowestX) {
  const TPathD points = {{5, 5}, {10, 10}, {0, 10}, {5, 0}, {10, 0}, {0, 0}};
  const TPathD expected = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const TPathD hull = ConvexHullPath(points);
  ASSERT_EQ(hull.size(), expected.size());
  for (std::size_t i = 0; i < hull.size(); ++i) {
    EXPECT_EQ(hull[i].X, expected[i].X) << i;
    EXPECT_EQ(hull[i].Y, expected[i].Y) << i;
  }
}

TEST(ConvexHullPath, DropsRepeatedPoints) {
  const TPathD hull = ConvexHullPath({{0, 0}, {0, 0}, {4, 0}, {4, 0}, {0, 3}});
  ASSERT_EQ(hull.size(), 3u);
  EXPECT_DOUBLE_EQ(Area(hull), 6);
}

// An empty path means there is no hull; RandomConvex below relies on this to draw again.
TEST(ConvexHullPath, IsEmptyBelowThreePoints) {
  EXPECT_TRUE(ConvexHullPath({}).empty());
  EXPECT_TRUE(ConvexHullPath({{0, 0}, {1, 1}}).empty());
}

struct TPartitionCase {
  std::string Name;
  TPathsD Paths;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TPartitionCase. Failures then print the case name instead of raw bytes.
void PrintTo(const TPartitionCase& c, std::ostream* os) { *os << c.Name; }

class PartitionConvexShapes : public ::testing::TestWithParam<TPartitionCase> {};

TEST_P(PartitionConvexShapes, PiecesAreConvexAndCoverTheMaterialExactly) {
  const TPathsD& paths = GetParam().Paths;
  const TPathsD pieces = PartitionConvex(paths);
  // Without this, an empty result would skip the checks in the loop.
  ASSERT_FALSE(pieces.empty());
  double total = 0;
  for (const TPathD& piece : pieces) {
    EXPECT_TRUE(ConvexPath(piece));
    EXPECT_GT(Area(piece), 0) << "pieces run counter-clockwise";
    total += std::fabs(Area(piece));
  }
  // Equal totals alone would miss an overlap that makes up for a gap, and the union below hides
  // overlaps; together they rule out both. The absolute value is for the clockwise L, whose area
  // is negative. With the hole both sides are 64 - 4 = 60.
  EXPECT_NEAR(total, std::fabs(Area(paths)), 1e-6);
  EXPECT_LT(SymmetricDifferenceArea(paths, Union(pieces, frNonZero, 6)), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    ConcaveOutlines, PartitionConvexShapes,
    ::testing::Values(TPartitionCase{"L", {kL}}, TPartitionCase{"clockwise L", {ReversePath(kL)}},
                      TPartitionCase{"two separate Ls", {kL, Translated(kL, 20, 0)}},
                      TPartitionCase{"square with a 1e-4 dent", {{{0, 0}, {5, 1e-4}, {10, 0}, {10, 10}, {0, 10}}}},
                      TPartitionCase{"L with a clockwise hole", {kL, ReversePath(Square(1, 1, 2))}},
                      TPartitionCase{"64-vertex star", {OnGrid(testing::Star(64, 90, 100).Points)}},
                      TPartitionCase{"U with a collinear vertex",
                                     {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}}}}),
    [](const auto& test_info) {
      // GoogleTest accepts only letters, digits and underscores here, and names must be unique:
      // "clockwise L" becomes "clockwise_L". Two cases that differ only in punctuation would
      // collide. The cast matters because isalnum is undefined for negative char values.
      std::string name = test_info.param.Name;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return name;
    });

// The area alone would also be 64 if the L came back whole, so the piece count is what proves the
// cut.
TEST(PartitionConvex, SplitsTheLIntoSeveralPiecesOfArea64) {
  const TPathsD pieces = PartitionConvex({kL});
  EXPECT_GT(pieces.size(), 1u);
  double total = 0;
  for (const TPathD& piece : pieces) total += std::fabs(Area(piece));
  EXPECT_NEAR(total, 64, 1e-6);
}

TEST(PartitionConvex, ReturnsConvexInputUntouched) {
  // A clockwise rectangle would come back counter-clockwise had it been triangulated. A convex
  // hole is convex too, so a convex ring with a convex hole also comes back as it is.
  const TPathsD paths = {
      ReversePath(Square(0, 0, 4)), {{10, 0}, {14, 0}, {14, 1}, {12, 2}, {10, 1}}, ReversePath(Square(11, 0.5, 1))};
  const TPathsD pieces = PartitionConvex(paths);
  ASSERT_EQ(pieces.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    ASSERT_EQ(pieces[i].size(), paths[i].size());
    for (std::size_t k = 0; k < paths[i].size(); ++k) {
      // Exact equality by index also fixes the start vertex and the winding, not just the shape.
      EXPECT_EQ(pieces[i][k].X, paths[i][k].X);
      EXPECT_EQ(pieces[i][k].Y, paths[i][k].Y);
    }
  }
}

// The ring comes back although it is not convex, so callers cannot take convex pieces for granted
// when the outline crosses itself.
TEST(PartitionConvex, ReturnsInputTheTriangulationRejects) {
  // The ring crosses itself between its second and fourth vertex.
  const TPathsD paths = {{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {-2, 5}}};
  const TPathsD pieces = PartitionConvex(paths);
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].size(), paths[0].size());
  for (std::size_t k = 0; k < paths[0].size(); ++k) EXPECT_EQ(pieces[0][k].X, paths[0][k].X);
}

class SumConvexRotations : public ::testing::TestWithParam<int> {};

TEST_P(SumConvexRotations, MatchesTheHullOfVertexSums) {
  const int r = GetParam();
  TPathD pentagon;
  for (int k = 0; k < 5; ++k) {
    // The pentagon turns 17.5 degrees per step and the rectangle by a different amount, so their
    // edge directions interleave differently and the lowest vertices change from case to case.
    const double a = 2 * std::numbers::pi * k / 5 + r * 17.5 * std::numbers::pi / 180;
    pentagon.push_back({3 * std::cos(a), 3 * std::sin(a)});
  }
  TPathD rectangle = RotatePolygon(TPolygonD{{{0, 0}, {4, 0}, {4, 1}, {0, 1}}, true}, r * 47.0, {0, 0}).Points;

  const TPathD sum = SumConvex(pentagon, rectangle);
  const TPathD hull = VertexSumHull(pentagon, rectangle);
  EXPECT_NEAR(Area(sum), Area(hull), 1e-6);
  EXPECT_LE(SymmetricDifferenceArea({sum}, {hull}), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(PentagonAndRectangle, SumConvexRotations, ::testing::Range(0, 24));

// Both squares have the same four edge directions, so each pair joins into one edge of length 1 +
// 2 = 3. Left unmerged, the sum would have eight vertices instead of four.
TEST(SumConvex, MergesParallelEdgesIntoOneEdge) {
  const TPathD sum = SumConvex(Square(0, 0, 1), Square(0, 0, 2));
  const TPathD expected = Square(0, 0, 3);
  ASSERT_EQ(sum.size(), expected.size());
  for (std::size_t i = 0; i < sum.size(); ++i) {
    EXPECT_DOUBLE_EQ(sum[i].X, expected[i].X);
    EXPECT_DOUBLE_EQ(sum[i].Y, expected[i].Y);
  }
}

TEST(SumConvex, ReadsClockwiseInputCounterClockwiseFromTheLowestPoints) {
  const TPathD triangle = {{1, 2}, {4, 1}, {3, 5}};
  const TPathD square = Square(-1, 0, 2);
  const TPathD forward = SumConvex(triangle, square);
  const TPathD backward = SumConvex(ReversePath(triangle), ReversePath(square));
  ASSERT_EQ(forward.size(), backward.size());
  for (std::size_t i = 0; i < forward.size(); ++i) {
    EXPECT_EQ(forward[i].X, backward[i].X);
    EXPECT_EQ(forward[i].Y, backward[i].Y);
  }
  // Lowest points: (4, 1) of the triangle, (-1, 0) of the square.
  EXPECT_DOUBLE_EQ(forward[0].X, 3);
  // The square has two lowest points, (-1, 0) and (1, 0). The tie goes to the lower x: 4 - 1 = 3,
  // where the other would give 5.
  EXPECT_DOUBLE_EQ(forward[0].Y, 1);
  EXPECT_GT(Area(forward), 0);
}

// Both argument orders are tried, since either path may be the degenerate one.
TEST(SumConvex, IsEmptyWhenEitherPathHasFewerThanThreePoints) {
  const TPathD triangle = {{0, 0}, {1, 0}, {0, 1}};
  const TPathD segment = {{0, 0}, {2, 1}};
  EXPECT_TRUE(SumConvex(triangle, segment).empty());
  EXPECT_TRUE(SumConvex(segment, triangle).empty());
}

// A random convex polygon with 3 to 12 corners, of either winding.
TPathD RandomConvex(std::mt19937& rng) {
  std::uniform_real_distribution<double> coordinate(-10, 10);
  std::uniform_int_distribution<int> count(3, 12);
  TPathD hull;
  // Draws again until the points span an area. The count is an upper limit on the corners, as
  // points inside the hull drop out.
  while (hull.size() < 3) {
    TPathD points(count(rng));
    for (TPointD& p : points) p = {coordinate(rng), coordinate(rng)};
    hull = ConvexHullPath(points);
  }
  // About half the polygons run clockwise, so the sum has to settle the winding itself.
  if (rng() % 2) hull = ReversePath(hull);
  return hull;
}

TEST(SumConvex, BoundaryLiesOnTheBruteForceHullForRandomPairs) {
  // The fixed seed lets a failing trial be repeated by its number.
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const TPathD a = RandomConvex(rng);
    const TPathD b = RandomConvex(rng);
    const TPathD sum = SumConvex(a, b);
    const TPathD hull = VertexSumHull(a, b);
    ASSERT_GE(sum.size(), 3u);
    // Each input edge adds at most one edge to the sum: a triangle and a square give at most 3 + 4
    // = 7.
    EXPECT_LE(sum.size(), a.size() + b.size());
    EXPECT_GT(Area(sum), 0);
    EXPECT_NEAR(Area(sum), Area(hull), 1e-6);
    // This catches vertices off the outline, inside or outside; the loop below catches missing
    // corners. The vertex lists are not compared directly, because the sum may keep a nearly
    // straight vertex that the hull drops.
    for (const TPointD& p : sum) ASSERT_LE(DistanceToRing(p, hull), 1e-9);
    for (const TPointD& corner : hull) {
      const bool found =
          std::any_of(sum.begin(), sum.end(), [&](const TPointD& p) { return PointDistance(p, corner) <= 1e-9; });
      ASSERT_TRUE(found) << "hull corner missing from the sum";
    }
  }
}

}  // namespace
}  // namespace lumar
