/*
 * Pins down the basic polygon geometry: the coordinate checks, distances, signed area, point
 * location, the transforms and the bounds. Failure cases run a lambda through GeometryErrorOf and
 * compare the result with the exact Turkish message, so both the wording and the order of the
 * checks are fixed here. The tests build their shapes from the shared fixtures and pass nothing on
 * to one another.
 */
#include <gtest/gtest.h>

#include "geometry/GeometryFixtures.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {
namespace {

using testing::GeometryErrorOf;
using testing::kLShape;
using testing::kNaN;
using testing::Rect;

TEST(PolygonChecks, RequirePointAcceptsTheRangeEdgeAndReportsNaNBeforeRange) {
  EXPECT_NO_THROW(RequirePoint({1000000, -1000000}));
  EXPECT_EQ(GeometryErrorOf([] { RequirePoint({1000001, 0}); }), "Koordinat desteklenen ±1.000.000 mm aralığı dışında.");
  // Y is far out of range as well, so this text appears only if the finite check on X runs before
  // the range check.
  EXPECT_EQ(GeometryErrorOf([] { RequirePoint({kNaN, 5e9}); }), "X: sonlu bir sayı gerekiyor.");
  EXPECT_EQ(GeometryErrorOf([] { RequirePoint({0, testing::kInf}); }), "Y: sonlu bir sayı gerekiyor.");
  EXPECT_EQ(GeometryErrorOf([] { RequireFinite(kNaN, "Açı"); }), "Açı: sonlu bir sayı gerekiyor.");
}

TEST(PolygonDistances, SegmentAndPointCases) {
  const TPointD a{0, 0}, b{10, 10}, c{0, 10}, d{10, 0};
  // A segment whose ends coincide has no direction to project onto, so the distance must fall back
  // to the one between two points, here 5.
  EXPECT_DOUBLE_EQ(PointSegmentDistance({3, 4}, a, a), PointDistance({3, 4}, a));
  // The diagonals cross at (5, 5). No end lies on the other segment, so comparing the ends alone
  // would miss the 0.
  EXPECT_EQ(SegmentDistance(a, b, c, d), 0);
  EXPECT_DOUBLE_EQ(SegmentDistance({0, 0}, {10, 0}, {0, 2}, {10, 2}), 2);
  // The nearest pair is two ends, (10, 0) and (12, 1).
  EXPECT_DOUBLE_EQ(SegmentDistance({0, 0}, {10, 0}, {12, 1}, {15, 1}), std::hypot(2, 1));
  EXPECT_NEAR(SegmentDistance({0, 0}, {10, 0}, {5, 0}, {15, 0}), 0, 1e-12);  // collinear overlap
  EXPECT_GT(Cross({0, 0}, {1, 0}, {0, 1}), 0);
}

TEST(PolygonArea, SignFollowsWinding) {
  TPolygonD square = Rect(0, 0, 10, 10);
  EXPECT_DOUBLE_EQ(SignedPolygonArea(square), 100);
  std::reverse(square.Points.begin(), square.Points.end());
  EXPECT_DOUBLE_EQ(SignedPolygonArea(square), -100);
  // Two points enclose nothing, so the area is exactly 0 and no error is raised.
  EXPECT_EQ(SignedPolygonArea(testing::Poly({{0, 0}, {1, 1}})), 0);
}

TEST(PolygonLocation, RegionWithHoleAndIsland) {
  const TPolygonRegion r = BuildRegion({Rect(0, 0, 10, 10), Rect(2, 2, 6, 6), Rect(4, 4, 2, 2)});
  // Nesting alternates between filled and empty: 100 - 36 + 4 = 68.
  EXPECT_DOUBLE_EQ(RegionArea(r), 68);
  struct Case {
    TPointD p;
    TPointLocation expected;
  };
  for (const Case& c : {Case{{1, 1}, plInside}, Case{{3, 3}, plOutside}, Case{{5, 5}, plInside},
                        Case{{2, 3}, plBoundary}, Case{{11, 5}, plOutside}}) {
    EXPECT_EQ(LocatePointInRegion(c.p, r), c.expected) << c.p.X << "," << c.p.Y;
  }
}

TEST(PolygonLocation, BoundaryToleranceIsInclusive) {
  const TPolygonD square = Rect(0, 0, 10, 10);
  // A point 1e-7 below the bottom edge still counts as on it, and one at 2e-7 does not.
  EXPECT_EQ(LocatePoint({5, -1e-7}, square), plBoundary);
  EXPECT_EQ(LocatePoint({5, -2e-7}, square), plOutside);
  EXPECT_EQ(LocatePoint({5, 5}, TPolygonD{}), plOutside);
  EXPECT_EQ(GeometryErrorOf([&] { LocatePoint({kNaN, 0}, square); }), "X: sonlu bir sayı gerekiyor.");
}

TEST(PolygonTransforms, KeepAreaAndDoNotTouchTheSource) {
  for (const double degrees : {45.0, 1.0, -30.0, 90.0}) {
    EXPECT_NEAR(std::fabs(SignedPolygonArea(RotatePolygon(kLShape, degrees, {0, 0}))), 64, 1e-8) << degrees;
  }
  const TPolygonD star = testing::Star(20, 5, 7, 40, 0);
  EXPECT_NEAR(SignedPolygonArea(RotatePolygon(star, 45, {40, 0})), SignedPolygonArea(star), 1e-7);
  const TPolygonD square = Rect(0, 0, 10, 10);
  // Mirroring keeps the order of the points, so the winding turns round and the area changes sign.
  EXPECT_DOUBLE_EQ(SignedPolygonArea(MirrorPolygonX(square, 0)), -100);
  EXPECT_DOUBLE_EQ(PolygonBounds(TranslatePolygon(square, 20, -10)).MinX, 20);
  const TPolygonD quarter = RotatePolygon(Rect(0, 0, 12, 4), 90, {0, 0});
  // A quarter turn sends (x, y) to (-y, x), so the height of 4 ends up between x = -4 and 0.
  EXPECT_NEAR(PolygonBounds(quarter).MinX, -4, 1e-12);

  // Every vertex of the source stays where it was, whatever the transform moves.
  const TPolygonD source = testing::Poly({{1, 2}, {7, 2}, {7, 5}, {3, 6}});
  const TPolygonD copy = source;
  MirrorPolygonX(source, 3);
  RotatePolygon(source, 45, {1, 1});
  TranslatePolygon(source, 2, -3);
  ASSERT_EQ(source.Points.size(), copy.Points.size());
  for (std::size_t i = 0; i < copy.Points.size(); ++i) {
    EXPECT_EQ(source.Points[i].X, copy.Points[i].X) << i;
    EXPECT_EQ(source.Points[i].Y, copy.Points[i].Y) << i;
  }
}

TEST(PolygonTransforms, RejectBadArgumentsAndResultsOutOfRange) {
  const TPolygonD square = Rect(0, 0, 10, 10);
  EXPECT_EQ(GeometryErrorOf([&] { TranslatePolygon(square, kNaN, 0); }), "DX: sonlu bir sayı gerekiyor.");
  EXPECT_EQ(GeometryErrorOf([&] { TranslatePolygon(square, 0, testing::kInf); }), "DY: sonlu bir sayı gerekiyor.");
  EXPECT_EQ(GeometryErrorOf([&] { RotatePolygon(square, kNaN, {0, 0}); }), "Açı: sonlu bir sayı gerekiyor.");
  EXPECT_EQ(GeometryErrorOf([&] { MirrorPolygonX(square, kNaN); }), "Aynalama ekseni: sonlu bir sayı gerekiyor.");
  // The left side lands on 999995, still in range, but the right side reaches 1000005. One vertex
  // outside is enough to refuse the move.
  EXPECT_EQ(GeometryErrorOf([&] { TranslatePolygon(square, 999995, 0); }),
            "Koordinat desteklenen ±1.000.000 mm aralığı dışında.");
}

TEST(PolygonBoundsTest, EmptyPolygonHasInvalidBounds) {
  const TBoundsD b = PolygonBounds(TPolygonD{});
  // Valid is what tells empty bounds from those of a point at the origin, since the coordinates
  // read 0 in both cases.
  EXPECT_FALSE(b.Valid);
  EXPECT_EQ(b.MinX, 0);
  EXPECT_EQ(b.MaxY, 0);
}

}  // namespace
}  // namespace lumar
