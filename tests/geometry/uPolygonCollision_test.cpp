/*
 * Checks that the direct collision test and the prebuilt edge index give one answer for the same
 * pair of regions. A table of hand-worked cases fixes the expected answers. Grid and random tests
 * then compare the two forms with each other, and near the coordinate limit both are held against
 * a brute-force rule written here. Regions come from BuildRegion, because the
 * ValidatedRegionsCollide and index calls are meant for input already validated. The last tests
 * cover boundary distance and the gap check of the public entry point.
 */
#include <gtest/gtest.h>

#include <random>

#include "geometry/GeometryFixtures.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonCollision.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {
namespace {

using testing::GeometryErrorOf;
using testing::Poly;
using testing::Rect;

TPolygonRegion Region(const TPolygonD& p) { return BuildRegion({p}); }

struct CollisionCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold no
  // spaces or punctuation.
  const char* name;
  TPolygonRegion a;
  TPolygonRegion b;
  // Clearance demanded between the boundaries, in mm. A distance equal to the gap is enough and
  // does not collide.
  double gap;
  bool collides;
};

// The second square becomes a hole by nesting, leaving a ring of material 2 wide around an opening
// from 2 to 8 on both axes.
const TPolygonRegion kDonut = BuildRegion({Rect(0, 0, 10, 10), Rect(2, 2, 6, 6)});
const TPolygonRegion kSquare = Region(Rect(0, 0, 10, 10));

class CollisionRule : public ::testing::TestWithParam<CollisionCase> {};

// The rule is symmetric, so each case runs in both argument orders, and each region takes a turn
// as the indexed one.
TEST_P(CollisionRule, DirectAndIndexedAgreeWithTheExpectedAnswer) {
  const CollisionCase& c = GetParam();
  EXPECT_EQ(ValidatedRegionsCollide(c.a, c.b, c.gap), c.collides);
  EXPECT_EQ(ValidatedRegionsCollide(c.b, c.a, c.gap), c.collides);
  EXPECT_EQ(TRegionCollisionIndex(c.b).Collides(c.a, c.gap), c.collides);
  EXPECT_EQ(TRegionCollisionIndex(c.a).Collides(c.b, c.gap), c.collides);
}

// Worked example: kSquare ends at x = 10 and the ExactGap part starts at 12, so the distance is 2.
// Gap 2 is clear, 2 + 0.5e-7 is still clear within the 1e-7 tolerance, and 2.001 collides.
// InsideMaterial and SubGridInside have no boundary contact, so containment alone decides them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollisionRule,
    ::testing::Values(
        CollisionCase{"LNotch", Region(testing::kLShape), Region(Rect(5, 5, 3, 3)), 0.5, false},
        CollisionCase{"COpening", Region(Poly({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {10, 8}, {10, 10}, {0, 10}})),
                      Region(Rect(4, 4, 3, 2)), 1, false},
        CollisionCase{"HoleExactGap", kDonut, Region(Rect(3, 3, 1, 1)), 1, false},
        CollisionCase{"HoleGapTooBig", kDonut, Region(Rect(3, 3, 1, 1)), 1.001, true},
        CollisionCase{"InsideMaterial", kSquare, Region(Rect(3, 3, 1, 1)), 0, true},
        CollisionCase{"SubGridInside", kSquare, Region(Rect(5, 5, 4e-7, 4e-7)), 0, true},
        CollisionCase{"SharedEdge", kSquare, Region(Rect(10, 0, 2, 2)), 0, true},
        CollisionCase{"ExactGap", kSquare, Region(Rect(12, 0, 2, 2)), 2, false},
        CollisionCase{"GapTooBig", kSquare, Region(Rect(12, 0, 2, 2)), 2.001, true},
        CollisionCase{"WithinEpsilonBelowGap", kSquare, Region(Rect(12, 0, 2, 2)), 2 + 0.5e-7, false},
        CollisionCase{"TouchingAtGapZeroCorner", kSquare, Region(Rect(10, 10, 2, 2)), 0, true},
        CollisionCase{"EmptyRegion", kSquare, TPolygonRegion{}, 10, false},
        CollisionCase{"IslandInHoleHitsPart", BuildRegion({Rect(0, 0, 10, 10), Rect(2, 2, 6, 6), Rect(4, 4, 2, 2)}),
                      Region(Rect(4.5, 4.5, 1, 1)), 0, true},
        // A negative gap leaves touching and containment: boxes are still grown by the tolerance.
        CollisionCase{"NegativeGapSharedEdge", kSquare, Region(Rect(10, 0, 2, 2)), -1, true},
        CollisionCase{"NegativeGapTouchingCorner", kSquare, Region(Rect(10 + 0.5e-7, 10 + 0.5e-7, 2, 2)), -0.5, true},
        CollisionCase{"NegativeGapApart", kSquare, Region(Rect(10 + 2e-7, 0, 2, 2)), -1, false},
        CollisionCase{"NegativeGapInsideMaterial", kSquare, Region(Rect(3, 3, 1, 1)), -1, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CollisionIndex, TreeShapeFollowsLeafSize) {
  TRegionCollisionIndex small(Region(testing::Star(8, 3, 5)));
  EXPECT_EQ(small.NodeCount(), 1);
  // A Left of -1 marks a leaf, so the root holds all the edges itself.
  EXPECT_EQ(small.Nodes()[0].Left, -1);
  TRegionCollisionIndex nine(Region(Poly({{0, 0}, {1, 0}, {2, 0.1}, {3, 0}, {4, 0}, {4, 4}, {2, 5}, {0, 4}, {-1, 2}})));
  // Nine edges no longer fit one leaf: the root splits them 4 and 5. This must be an ASSERT, since
  // the next lines use the root's child indices.
  ASSERT_EQ(nine.NodeCount(), 3);
  EXPECT_EQ(nine.Nodes()[nine.Nodes()[0].Left].Count, 4);
  EXPECT_EQ(nine.Nodes()[nine.Nodes()[0].Right].Count, 5);
  EXPECT_FALSE(TRegionCollisionIndex(TPolygonRegion{}).Collides(kSquare, 1));
}

TEST(CollisionIndex, MatchesDirectTestOnTheHoleIslandTable) {
  const TPolygonRegion host = BuildRegion({Rect(0, 0, 10, 10), Rect(2, 2, 6, 6), Rect(4, 4, 2, 2)});
  const TRegionCollisionIndex index(host);
  // Turned by 45 degrees, the part's bounding box can overlap a host edge that the part itself
  // doesn't reach, so box overlap alone would give wrong answers.
  const TPolygonD rect = RotatePolygon(Rect(0, 0, 1.5, 2.5), 45, {0, 0});
  int collisions = 0;
  for (int x = -5; x <= 15; ++x)
    for (int y = -5; y <= 15; ++y)
      for (int g = 0; g <= 3; ++g) {
        const TPolygonRegion moving = Region(TranslatePolygon(rect, x, y));
        const bool direct = ValidatedRegionsCollide(moving, host, g * 0.5);
        ASSERT_EQ(index.Collides(moving, g * 0.5), direct) << x << "," << y << " gap " << g * 0.5;
        collisions += direct;
      }
  EXPECT_GT(collisions, 100);
  // The loops ask 21 * 21 * 4 = 1764 questions. Requiring over 100 of each answer keeps the
  // comparison from passing on one-sided data.
  EXPECT_LT(collisions, 1764 - 100);
}

// Random stars with holes against random moving parts near and inside them, also when the
// index is asked about a part in its own frame and an offset.
TEST(CollisionIndex, MatchesDirectTestOnRandomRegions) {
  // The fixed seed repeats the same sequence, so a failing trial number can be run again.
  std::mt19937 random(42);
  std::uniform_real_distribution<double> unit(0, 1);
  int collisions = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int spikes = 4 + int(unit(random) * 40);
    const double outer = 10 + unit(random) * 20;
    const TPolygonD star = testing::Star(2 * spikes, outer * 0.6, outer);
    // The hole's larger radius, 0.35 * outer, stays below the star's smaller one, 0.6 * outer (7
    // against 12 for outer 20). BuildRegion would reject contours that touch.
    const TPolygonD hole = testing::Star(2 * (3 + int(unit(random) * 5)), outer * 0.2, outer * 0.35);
    const TPolygonRegion host = BuildRegion({star, hole});
    const TRegionCollisionIndex index(host);
    for (int k = 0; k < 20; ++k) {
      // Some parts as large as the host, so both edge trees are deep.
      const double size = k % 5 == 0 ? outer : 1 + unit(random) * 3;
      const TPolygonD part = RotatePolygon(testing::Star(2 * (3 + int(unit(random) * 30)), 0.5 * size / 3, size),
                                           unit(random) * 360, {0, 0});
      // Offsets reach 1.3 * outer to either side, so parts land in the hole, on the material and
      // outside the star.
      const TPointD offset{(unit(random) - 0.5) * 2.6 * outer, (unit(random) - 0.5) * 2.6 * outer};
      const TPolygonRegion moving = Region(TranslatePolygon(part, offset.X, offset.Y));
      // About one query in five uses gap 0, where only touching or containment can collide.
      const double gap = unit(random) < 0.2 ? 0 : unit(random) * 3;
      const bool direct = ValidatedRegionsCollide(moving, host, gap);
      ASSERT_EQ(index.Collides(moving, gap), direct) << "trial " << trial << " k " << k;
      // The same question for the part in its own frame, moved by the query, also through the
      // part's own edge index.
      ASSERT_EQ(index.Collides(Region(part), gap, offset), direct) << "trial " << trial << " k " << k;
      ASSERT_EQ(index.Collides(TRegionCollisionIndex(Region(part)), gap, offset), direct)
          << "trial " << trial << " k " << k;
      collisions += direct;
    }
  }
  EXPECT_GT(collisions, 500);
  // Out of 300 * 20 = 6000 queries, this leaves at least 500 clear ones.
  EXPECT_LT(collisions, 5500);
}

// The collision rule written out plainly: every edge pair by its exact distance, no box
// pruning, no squared-distance pre-test; then one probe vertex per outer contour and island.
bool PlainCollide(const TPolygonRegion& a, const TPolygonRegion& b, double gap) {
  if (a.Contours.empty() || b.Contours.empty()) return false;
  for (const TPolygonContour& ca : a.Contours)
    for (const TPolygonContour& cb : b.Contours) {
      const auto& p = ca.Polygon.Points;
      const auto& q = cb.Polygon.Points;
      for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = 0; j < q.size(); ++j) {
          // The modulo closes the contour: the last edge runs from the last vertex back to vertex
          // 0.
          const double d = SegmentDistance(p[i], p[(i + 1) % p.size()], q[j], q[(j + 1) % q.size()]);
          // Contact within the tolerance collides whatever the gap, even a negative one. Otherwise
          // the gap must exceed the distance by more than the tolerance: at d = 2, a gap of 2 +
          // 0.5e-7 passes and 2 + 2e-7 returns true.
          if (d <= GeometryEpsilon || gap > d + GeometryEpsilon) return true;
        }
    }
  // Valid only after the edge loops found no contact: each contour then lies wholly on one side of
  // the other region's boundary, so a single vertex speaks for all of it.
  const auto contained = [](const TPolygonRegion& inner, const TPolygonRegion& outer) {
    for (const TPolygonContour& c : inner.Contours)
      if (!c.IsHole && LocatePointInRegion(c.Polygon.Points[0], outer) == plInside) return true;
    return false;
  };
  // Either region may be the one swallowed by the other, so both directions are tried.
  return contained(a, b) || contained(b, a);
}

// Near the edge of the coordinate range, where a coordinate's last bit is about 1e-10 mm, every
// form of the test gives the plain rule's answer at gaps around the boundary distance in steps
// of half the tolerance: below it, at it, and past it by less than, exactly and more than the
// tolerance.
TEST(CollisionIndex, MatchesThePlainRuleAtTheBoundaryDistanceNearTheRangeLimit) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  int collisions = 0, clear = 0;
  for (int trial = 0; trial < 120; ++trial) {
    // The signs vary with the trial number to visit all four corners of the range. Host and parts
    // extend less than 100 from the 999900 mark, so they stay within the 1,000,000 limit.
    const TPointD centre{(trial % 2 ? 1 : -1) * (999900 - unit(random) * 50), (trial % 3 ? 1.0 : -1.0) * 999900};
    const double outer = 10 + unit(random) * 20;
    const TPolygonRegion host =
        BuildRegion({testing::Star(2 * (4 + int(unit(random) * 20)), outer * 0.6, outer, centre.X, centre.Y),
                     testing::Star(2 * (3 + int(unit(random) * 5)), outer * 0.2, outer * 0.35, centre.X, centre.Y)});
    const TRegionCollisionIndex index(host);
    for (int k = 0; k < 8; ++k) {
      const double size = 1 + unit(random) * 6;
      const TPolygonD part =
          RotatePolygon(testing::Star(2 * (3 + int(unit(random) * 12)), size / 3, size), unit(random) * 360, {0, 0});
      const TPointD offset{centre.X + (unit(random) - 0.5) * 2.4 * outer, centre.Y + (unit(random) - 0.5) * 2.4 * outer};
      const TPolygonRegion moving = Region(TranslatePolygon(part, offset.X, offset.Y));
      const TRegionCollisionIndex part_index(Region(part));
      // Measured on the translated copy, so the gaps below straddle the exact distance that the
      // plain rule will see. It is 0 when the boundaries cross, and the first step then gives a
      // negative gap.
      const double distance = BoundaryDistanceUnchecked(moving, host);
      for (const double step : {-1.0, 0.0, 0.5, 1.0, 1.5, 3.0}) {
        const double gap = distance + step * 1e-7;
        const bool plain = PlainCollide(moving, host, gap);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " k " << k << " step " << step);
        ASSERT_EQ(ValidatedRegionsCollide(moving, host, gap), plain);
        ASSERT_EQ(index.Collides(moving, gap), plain);
        ASSERT_EQ(index.Collides(Region(part), gap, offset), plain);
        ASSERT_EQ(index.Collides(part_index, gap, offset), plain);
        // Both counters are ints, so the conditional yields the chosen variable itself and the
        // increment lands on it. 120 * 8 * 6 = 5760 checks are shared between them.
        ++(plain ? collisions : clear);
      }
    }
  }
  EXPECT_GT(collisions, 1000);
  EXPECT_GT(clear, 1000);
}

TEST(BoundaryDistance, EdgeToEdgeNotMaterial) {
  EXPECT_NEAR(RegionBoundaryDistance(kSquare, Region(Rect(12, 0, 2, 2))), 2, 1e-8);
  // The small square lies inside the material and would collide, yet the result is 3, from its
  // side at x = 3 to the outer edge at x = 0.
  EXPECT_NEAR(RegionBoundaryDistance(kSquare, Region(Rect(3, 3, 1, 1))), 3, 1e-8);
  EXPECT_EQ(RegionBoundaryDistance(kSquare, Region(Rect(10, 0, 2, 2))), 0);
  // With no edges to measure, the result is the largest double, not 0, which would read as
  // contact.
  EXPECT_EQ(BoundaryDistanceUnchecked(kSquare, TPolygonRegion{}), std::numeric_limits<double>::max());
}

// RegionsCollide refuses negative gaps, unlike ValidatedRegionsCollide in the table above. The
// upper limit of 1,000,000 is itself allowed, and NaN gets its own message instead of the range
// one.
TEST(RegionsCollideTest, ChecksTheGap) {
  const TPolygonRegion b = Region(Rect(12, 0, 2, 2));
  EXPECT_EQ(GeometryErrorOf([&] { RegionsCollide(kSquare, b, -1); }), "Parça aralığı 0..1.000.000 mm aralığında olmalıdır.");
  EXPECT_EQ(GeometryErrorOf([&] { RegionsCollide(kSquare, b, testing::kNaN); }), "Parça aralığı: sonlu bir sayı gerekiyor.");
  EXPECT_NO_THROW(RegionsCollide(kSquare, b, 1000000));
  EXPECT_EQ(GeometryErrorOf([&] { RegionsCollide(kSquare, b, 1000000.5); }),
            "Parça aralığı 0..1.000.000 mm aralığında olmalıdır.");
}

}  // namespace
}  // namespace lumar
