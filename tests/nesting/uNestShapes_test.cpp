#include <gtest/gtest.h>

#include <random>

#include "geometry/uPolygonCollision.h"
#include "nesting/NestFixtures.h"
#include "nesting/internal/uNestLayout.h"
#include "nesting/internal/uNestPoles.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {
namespace {

using testing::Box;
using testing::PartOf;

TNestSettings Settings(double step, bool holes) {
  TNestSettings s = testing::SmallSheet(100, 100);
  s.RotationStep = step;
  s.AllowInsideHoles = holes;
  return s;
}

// Copies of one drawing moved to their own origin differ in the last bits; they must share
// the edge index, while each placement keeps its own part's exact vertices.
TEST(NestShapes, PartsEqualToAMicrometreShareAFormButKeepTheirOwnVertices) {
  const TNestPart a = PartOf({Box(10, 4), Box(2, 2, 1, 1)});
  // Widths that differ by 4e-7 fall into one form, while the 4e-6 of the next part is enough for a
  // form of its own.
  TNestPart nearly = PartOf({Box(10 + 4e-7, 4), Box(2, 2, 1, 1)});
  const TNestPart other = PartOf({Box(10 + 4e-6, 4), Box(2, 2, 1, 1)});
  const TNestPart no_hole = PartOf({Box(10, 4)});
  const std::vector<TNestPart> parts{a, nearly, other, no_hole};
  const TNestShapes shapes(parts, Settings(90, true), nullptr);
  // Four parts give three forms: the first two share one, and the wider part and the one without a
  // hole have their own.
  EXPECT_EQ(shapes.FormCount(), 3);
  EXPECT_EQ(shapes.Form(0), shapes.Form(1));
  EXPECT_NE(shapes.Form(0), shapes.Form(2));
  EXPECT_NE(shapes.Form(0), shapes.Form(3));
  // Compares addresses: parts of one form use the very same shape object, not equal copies.
  EXPECT_EQ(&shapes.Shape(0, 1), &shapes.Shape(1, 1));

  // Part 1 is the slightly wider box. Its shape is shared with part 0, so this shows whether the
  // placed vertices come from its own geometry.
  const TNestPlacement placed = shapes.Placement(1, 1, TPointD{20, 30});
  const TPolygonRegion expected = TransformRegion(nearly.Geometry, 90, TPointD{20, 30});
  // Stops here on a mismatch, because the loops below index both regions by the same contour
  // number.
  ASSERT_EQ(placed.Geometry.Contours.size(), expected.Contours.size());
  for (std::size_t c = 0; c < expected.Contours.size(); ++c)
    for (std::size_t i = 0; i < expected.Contours[c].Polygon.Points.size(); ++i) {
      // Exact comparison is the point: a tolerance could hide the 4e-7 between this part and the
      // one it shares a form with.
      EXPECT_EQ(placed.Geometry.Contours[c].Polygon.Points[i].X, expected.Contours[c].Polygon.Points[i].X);
      EXPECT_EQ(placed.Geometry.Contours[c].Polygon.Points[i].Y, expected.Contours[c].Polygon.Points[i].Y);
    }
  EXPECT_EQ(placed.Angle, 90);
}

// The contact cache's templates ignore holes: parts whose outer outlines agree to a
// micrometre share an outline whatever their holes, in the order the parts come.
TEST(NestShapes, FormsThatDifferOnlyInTheirHolesShareAnOutline) {
  const std::vector<TNestPart> parts{PartOf({Box(10, 4)}), PartOf({Box(10 + 4e-6, 4)}),
                                     PartOf({Box(10, 4), Box(2, 2, 1, 1)}),
                                     PartOf({Box(10 + 4e-7, 4), Box(1, 1, 5, 1)})};
  const TNestShapes shapes(parts, Settings(90, true), nullptr);
  EXPECT_EQ(shapes.FormCount(), 4);
  EXPECT_EQ(shapes.OutlineCount(), 2);
  const std::vector<std::int32_t> expected{0, 1, 0, 0};
  for (std::int32_t p = 0; p < 4; ++p) EXPECT_EQ(shapes.Outline(p), expected[static_cast<std::size_t>(p)]) << p;
}

TEST(NestShapes, CollisionRegionFollowsTheHoleSetting) {
  const std::vector<TNestPart> parts{PartOf({Box(20, 20), Box(16, 16, 2, 2)})};
  // The temporary lives until the end of the full expression, so the reference from Shape stays
  // valid while the contours are counted. With holes allowed the frame keeps its inner contour;
  // otherwise only the outer one is left and nothing can be placed inside.
  EXPECT_EQ(TNestShapes(parts, Settings(90, true), nullptr).Shape(0, 0).Solid().Contours.size(), 2u);
  EXPECT_EQ(TNestShapes(parts, Settings(90, false), nullptr).Shape(0, 0).Solid().Contours.size(), 1u);
  const TNestShapes shapes(parts, Settings(90, true), nullptr);
  ASSERT_EQ(shapes.Shape(0, 0).HoleBounds.size(), 1u);
  EXPECT_NEAR(shapes.Shape(0, 0).HoleBounds[0].MinX, 2, 1e-12);
  EXPECT_EQ(shapes.RotationCount(), 4);
  // The step need not divide 360: multiples of 7 below 360 run from 0 to 51 * 7 = 357, which makes
  // 52.
  EXPECT_EQ(TNestShapes(parts, Settings(7, true), nullptr).RotationCount(), 52);
  // The angle is matched to the nearest step with some tolerance, so rounding noise on 270 still
  // gives index 3.
  EXPECT_EQ(shapes.RotationOf(270.0000001), 3);
}

// A hole smaller than the net area of every part of the job can hold none of them: the
// collision region fills it (and drops an island in it), so its edges cost the searches
// nothing, while a hole that may hold the smallest part stays open.
TEST(NestShapes, HolesTooSmallForAnyPartAreFilledForCollisions) {
  const TNestPart frame = PartOf({Box(40, 40), Box(12, 12, 2, 2), Box(4, 4, 30, 30), Box(2, 2, 31, 31)});
  const TNestPart square = PartOf({Box(11, 11)});  // net area 121: fits the 144 hole only
  const TNestShapes shapes({frame, square}, Settings(90, true), nullptr);
  const TNestShape& shape = shapes.Shape(0, 0);
  ASSERT_EQ(shape.HoleBounds.size(), 1u);
  EXPECT_NEAR(shape.HoleBounds[0].MinX, 2, 1e-12);
  EXPECT_EQ(shape.Solid().Contours.size(), 2u);
  EXPECT_EQ(shapes.Placement(0, 0, TPointD{0, 0}).CollisionGeometry.Contours.size(), 2u);
  EXPECT_EQ(shapes.Placement(0, 0, TPointD{0, 0}).Geometry.Contours.size(), 4u);
  EXPECT_FALSE(ShapesCollide(shape, TPointD{0, 0}, shapes.Shape(1, 0), TPointD{2.5, 2.5}, 0.1));
  // Without the square the large hole is below the frame's own net area and is filled too.
  EXPECT_EQ(TNestShapes({frame}, Settings(90, true), nullptr).Shape(0, 0).Solid().Contours.size(), 1u);
}

TEST(NestShapes, EmptyPartAndCancelAreRefused) {
  EXPECT_EQ(testing::ErrorOf<EGeometryError>([] { TNestShapes({TNestPart{}}, Settings(90, true), nullptr); }),
            "Boş parça yerleştirilemez.");
  // The cancel callback is consulted while the shapes are being built, even for a single small
  // part. A null callback, as used elsewhere here, means the work can't be cancelled.
  EXPECT_EQ(testing::ErrorOf<ENestCancelled>([] {
              TNestShapes({PartOf({Box(1, 1)})}, Settings(90, true), [] { return true; });
            }),
            "Nesting iptal edildi.");
}

// The layout's collision answer, through shared indexes in each part's frame, is the collision
// rule on the placed regions, for moved items too.
TEST(NestLayout, CollidesAsThePlacedRegionsDo) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(0, 60), unit(0, 1);
  const std::vector<TNestPart> parts{PartOf({testing::Star(14, 4, 9, 9, 9)}),
                                     PartOf({Box(12, 12), Box(6, 6, 3, 3)}), PartOf({testing::kLShape})};
  const TNestSettings s = Settings(45, true);
  const TNestShapes shapes(parts, s, nullptr);
  TNestLayout layout(shapes, 100, 100);
  // A step of 45 degrees gives eight rotations, hence the remainder by 8. Braces evaluate their
  // elements from left to right, so X is drawn before Y whatever the compiler.
  for (int i = 0; i < 12; ++i) layout.Add(i % 3, i % 8, TPointD{coordinate(random), coordinate(random)});
  // Moves items 0, 3, 6 and 9, so the queries also meet entries whose stored pose had to be
  // replaced.
  for (int i = 0; i < 12; i += 3) layout.Move(i, (i + 1) % 8, TPointD{coordinate(random), coordinate(random)});
  int collisions = 0;
  for (int q = 0; q < 400; ++q) {
    const std::int32_t part = q % 3;
    const std::int32_t rotation = static_cast<std::int32_t>(unit(random) * 8);
    const TPointD t{coordinate(random), coordinate(random)};
    const double gap = unit(random) * 2;
    // The slow reference: real placed geometry, tested against each item in turn without any
    // index.
    const TPolygonRegion moving = shapes.Placement(part, rotation, t).CollisionGeometry;
    bool expected = false;
    for (std::int32_t id = 0; id < layout.Count(); ++id) {
      const TLayoutItem& item = layout.Item(id);
      expected = expected || ValidatedRegionsCollide(
                                 moving, shapes.Placement(item.Part, item.Rotation, item.Translation).CollisionGeometry,
                                 gap);
    }
    // Stops at the first mismatch; the query number printed with it is enough to repeat the case,
    // as the seed is fixed.
    ASSERT_EQ(layout.Collides(shapes.Shape(part, rotation), t, gap), expected) << q;
    collisions += expected;
  }
  // Both answers must be well represented among the 400 queries, or a layout that always said the
  // same could nearly pass.
  EXPECT_GT(collisions, 40);
  EXPECT_LT(collisions, 360);
}

TEST(NestPoles, LieInTheMaterialApartFromEachOtherLargestFirst) {
  struct Case {
    const char* name;
    TPolygonRegion region;
    double first_radius;
  };
  // In a corner of the frame (or the L) a circle touching both outer sides and the inner
  // corner is larger than half the width: r = w·√2 / (1 + √2).
  const double corner = std::sqrt(2.0) / (1 + std::sqrt(2.0));
  // The circle's centre is (r, r) from the outer corner and the inner corner lies at (w, w), so (w
  // - r) * √2 = r. The factor is about 0.586: the frame of width 2 gives 1.17 and the L with arms
  // of 4 gives 2.34.
  const std::vector<Case> cases{
      {"square", BuildRegion({Box(10, 10)}), 5},
      {"strip", BuildRegion({Box(40, 4)}), 2},
      {"frame", BuildRegion({Box(20, 20), Box(16, 16, 2, 2)}), 2 * corner},
      {"L", BuildRegion({testing::kLShape}), 4 * corner},
  };
  for (const Case& c : cases) {
    const std::vector<TPole> poles = ComputePoles(c.region);
    ASSERT_FALSE(poles.empty()) << c.name;
    // The search for the largest circle is approximate: for the square, 5 may be off by 0.01 * 5 +
    // 0.02 = 0.07.
    EXPECT_NEAR(poles[0].Radius, c.first_radius, 0.01 * c.first_radius + 0.02) << c.name;
    for (std::size_t i = 0; i < poles.size(); ++i) {
      // Inside the material, and no closer to the boundary than its radius.
      EXPECT_GE(SignedBoundaryDistance(poles[i].Center, c.region), poles[i].Radius - 1e-9) << c.name << " " << i;
      if (i > 0) {
        EXPECT_LE(poles[i].Radius, poles[i - 1].Radius + 1e-9) << c.name;
      }
      // Centres must be at least the sum of the radii apart, so circles may touch but not overlap.
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_GE(PointDistance(poles[i].Center, poles[j].Center), poles[i].Radius + poles[j].Radius - 1e-9);
    }
    EXPECT_LE(poles.size(), static_cast<std::size_t>(TPoleLimits{}.MaxCount));
  }
  EXPECT_TRUE(ComputePoles(TPolygonRegion{}).empty());
}

}  // namespace
}  // namespace lumar
