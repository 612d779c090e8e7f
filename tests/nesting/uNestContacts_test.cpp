#include "nesting/internal/uNestContacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/GeometryFixtures.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonCollision.h"
#include "nesting/NestFixtures.h"
#include "nesting/internal/uConvexNfp.h"

namespace lumar {
namespace {

using testing::Rect;

constexpr double kTolerance = 0.5;  // the coarse cache's candidate tolerance

TNestSettings ContactSettings() {
  TNestSettings s = DefaultNestSettings();
  s.SheetWidth = 10.2;
  s.SheetHeight = 10.2;
  s.BorderGap = 0;
  s.Clearance = 0.1;
  s.FlattenTolerance = 0.01;
  s.RotationStep = 90;
  return s;
}

double CacheGap(const TNestSettings& s) { return s.Clearance + 2 * s.FlattenTolerance + 2 * kTolerance + 1e-4; }

TNestPlacement Place(const std::vector<TNestPart>& parts, std::int32_t index, double angle, TPointD translation) {
  TNestPlacement p;
  p.PartIndex = index;
  p.Angle = angle;
  p.Translation = translation;
  p.Geometry = TransformRegion(parts[index].Geometry, angle, translation);
  p.CollisionGeometry = p.Geometry;
  return p;
}

TBoundsD TurnedBounds(const TNestPart& part, double angle) {
  return RegionBounds(TransformRegion(part.Geometry, angle, {0, 0}));
}

// The turned moving region with its bounds' lower-left corner moved to each candidate, kept
// when it clears every placed region by the clearance.
std::vector<TPolygonRegion> ValidPlacements(const std::vector<TPointD>& candidates, const TPolygonRegion& turned,
                                            const TBoundsD& bounds, const std::vector<TNestPlacement>& placed,
                                            double clearance) {
  std::vector<TPolygonRegion> valid;
  for (const TPointD& c : candidates) {
    TPolygonRegion moved = TransformRegion(turned, 0, {c.X - bounds.MinX, c.Y - bounds.MinY});
    const bool clear = std::none_of(placed.begin(), placed.end(), [&](const TNestPlacement& p) {
      return RegionsCollide(moved, p.Geometry, clearance);
    });
    if (clear) valid.push_back(std::move(moved));
  }
  return valid;
}

// True when some valid placement lies inside Box and touches the placed part: no farther from
// it than the cache's gap (a contact, not merely a free corner of the sheet).
bool HasContactInside(const std::vector<TPolygonRegion>& valid, const TBoundsD& box, const TNestPlacement& placed,
                      double gap) {
  return std::any_of(valid.begin(), valid.end(), [&](const TPolygonRegion& r) {
    const TBoundsD b = RegionBounds(r);
    const bool inside = b.MinX >= box.MinX - 1e-9 && b.MaxX <= box.MaxX + 1e-9 && b.MinY >= box.MinY - 1e-9 &&
                        b.MaxY <= box.MaxY + 1e-9;
    return inside && RegionBoundaryDistance(r, placed.Geometry) <= gap + 1e-5;
  });
}

class ContactCacheTest : public ::testing::Test {
 protected:
  TNestSettings settings = ContactSettings();
  std::vector<TNestPart> parts = {testing::PartOf({testing::kLShape}), testing::PartOf({Rect(0, 0, 3, 3)})};
  TNestContactCache cache = testing::ContactCacheOf(parts, settings, kTolerance);

  std::vector<TPointD> NotchCandidates(const std::vector<TNestPlacement>& placed) {
    return cache.Candidates(1, 0, placed, TurnedBounds(parts[1], 0), settings, nullptr);
  }
};

TEST_F(ContactCacheTest, FindsTheSquareContactInsideTheLNotch) {
  const std::vector<TNestPlacement> placed = {Place(parts, 0, 0, {0.01, 0.01})};
  const TBoundsD bounds = TurnedBounds(parts[1], 0);
  const auto valid = ValidPlacements(NotchCandidates(placed), parts[1].Geometry, bounds, placed, settings.Clearance);
  EXPECT_TRUE(HasContactInside(valid, {4.01, 4.01, 10.2, 10.2, true}, placed[0], CacheGap(settings)));
  EXPECT_EQ(cache.PairCount(), 1);
}

TEST_F(ContactCacheTest, ServesATurnedPairFromItsRelativeAngleEntry) {
  NotchCandidates({Place(parts, 0, 0, {0.01, 0.01})});
  const std::vector<TNestPlacement> placed = {Place(parts, 0, 90, {10.01, 0.01})};
  const TBoundsD bounds = TurnedBounds(parts[1], 90);
  const auto candidates = cache.Candidates(1, 1, placed, bounds, settings, nullptr);
  EXPECT_EQ(cache.PairCount(), 1);

  const TPolygonRegion turned = TransformRegion(parts[1].Geometry, 90, {0, 0});
  const auto valid = ValidPlacements(candidates, turned, bounds, placed, settings.Clearance);
  // The notch of the L turned by 90° opens to the upper left.
  EXPECT_TRUE(HasContactInside(valid, {0.01, 4.01, 6.01, 10.2, true}, placed[0], CacheGap(settings)));
}

TEST_F(ContactCacheTest, ServesTheReversedPairByReflection) {
  NotchCandidates({Place(parts, 0, 0, {0.01, 0.01})});
  const std::vector<TNestPlacement> placed = {Place(parts, 1, 0, {6.01, 6.01})};
  const TBoundsD bounds = TurnedBounds(parts[0], 0);
  const auto candidates = cache.Candidates(0, 0, placed, bounds, settings, nullptr);
  EXPECT_EQ(cache.PairCount(), 1);
  EXPECT_FALSE(ValidPlacements(candidates, parts[0].Geometry, bounds, placed, settings.Clearance).empty());

  // The reflected entry describes the same region as one computed for this order directly.
  TNestContactCache direct = testing::ContactCacheOf(parts, settings, kTolerance);
  const TPathsD computed = direct.PairPaths(1, 0, 0, 0);
  const TPathsD reflected = cache.PairPaths(1, 0, 0, 0);
  EXPECT_EQ(cache.PairCount(), 1);
  EXPECT_NEAR(Area(reflected), Area(computed), 1e-6);
  EXPECT_LT(std::fabs(Area(Xor(reflected, computed, frNonZero, 6))), 1e-6);
}

struct TPair {
  std::int32_t Fixed, FixedAngle, Moving, MovingAngle;
};

// Every vertex of a pair region puts the moving part at the cache's gap from the fixed part
// (less the arc tolerance of the growth), however the region was obtained: computed, turned
// from the relative-angle entry, or reflected from the reversed pair.
void ExpectVerticesAtTheGap(TNestContactCache& cache, const std::vector<TNestPart>& parts,
                            const TNestSettings& settings, const std::vector<TPair>& pairs) {
  const double gap = CacheGap(settings);
  const double step = settings.RotationStep;
  for (const TPair& pair : pairs) {
    SCOPED_TRACE(::testing::Message() << pair.Fixed << "@" << pair.FixedAngle << " / " << pair.Moving << "@"
                                      << pair.MovingAngle);
    const TPolygonRegion fixed = TransformRegion(parts[pair.Fixed].Geometry, pair.FixedAngle * step, {0, 0});
    const TPathsD region = cache.PairPaths(pair.Fixed, pair.FixedAngle, pair.Moving, pair.MovingAngle);
    ASSERT_FALSE(region.empty());
    for (const TPathD& path : region) {
      for (const TPointD& v : path) {
        const TPolygonRegion moving = TransformRegion(parts[pair.Moving].Geometry, pair.MovingAngle * step, v);
        ASSERT_FALSE(RegionsCollide(moving, fixed, settings.Clearance)) << v.X << ", " << v.Y;
        const double distance = RegionBoundaryDistance(moving, fixed);
        ASSERT_GE(distance, gap - 0.05 - 1e-5) << v.X << ", " << v.Y;
        ASSERT_LE(distance, gap + 1e-5) << v.X << ", " << v.Y;
      }
    }
  }
}

TEST_F(ContactCacheTest, PairRegionVerticesAreContactsAtTheGap) {
  ExpectVerticesAtTheGap(cache, parts, settings,
                         {{0, 0, 1, 0}, {0, 1, 1, 1}, {1, 0, 0, 0}, {1, 2, 0, 3}, {0, 0, 1, 1}, {0, 3, 1, 0},
                          {1, 0, 0, 3}, {0, 0, 0, 2}, {0, 2, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 3}});
  // Computed: L/square 0 and 1, square/L 1, L/L 2 and 3, square/square 2; the rest were served.
  EXPECT_EQ(cache.PairCount(), 6);
}

// With a step that does not divide the full turn the relative angle is not taken modulo a
// turn: 0 and -5 steps of 70° are 0° and -350°, not 70°. Each signed relative angle has its
// own entry, which serves every fixed angle, and the reversed pair still serves its mirror.
TEST(ContactCache, StepThatDoesNotDivideTheTurnKeepsSignedRelativeAngles) {
  TNestSettings settings = ContactSettings();
  settings.RotationStep = 70;
  const std::vector<TNestPart> parts = {testing::PartOf({testing::kLShape}), testing::PartOf({Rect(0, 0, 3, 3)})};
  TNestContactCache cache = testing::ContactCacheOf(parts, settings, kTolerance);
  ExpectVerticesAtTheGap(cache, parts, settings,
                         {{0, 0, 1, 0}, {0, 3, 1, 3}, {0, 3, 1, 0}, {1, 0, 0, 3}, {0, 5, 0, 0}, {0, 0, 0, 1},
                          {0, 1, 0, 0}, {0, 0, 0, 5}, {1, 5, 1, 0}});
  // Computed: L/square 0 and -3, L/L -5 and 1, square/square -5; the rest were served.
  EXPECT_EQ(cache.PairCount(), 5);
}

TEST_F(ContactCacheTest, ExpiredDeadlineBeforeTheFirstPlacementGivesNothing) {
  const std::vector<TNestPlacement> placed = {Place(parts, 0, 0, {0.01, 0.01})};
  const auto candidates = cache.Candidates(1, 0, placed, TurnedBounds(parts[1], 0), settings, [] { return true; });
  EXPECT_TRUE(candidates.empty());
  EXPECT_EQ(cache.PairCount(), 0);
}

TEST_F(ContactCacheTest, DeadlineLeavesOutTheRemainingPlacements) {
  const std::vector<TNestPlacement> placed = {Place(parts, 0, 0, {0.01, 0.01}), Place(parts, 1, 0, {6.5, 6.5})};
  int polls = 0;
  const auto cut = cache.Candidates(1, 0, placed, TurnedBounds(parts[1], 0), settings, [&] { return polls++ > 0; });
  const auto first_only = NotchCandidates({placed[0]});
  ASSERT_EQ(cut.size(), first_only.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    EXPECT_EQ(cut[i].X, first_only[i].X);
    EXPECT_EQ(cut[i].Y, first_only[i].Y);
  }
  EXPECT_NE(NotchCandidates(placed).size(), first_only.size());
}

TEST_F(ContactCacheTest, EmptySheetGivesTheFeasibleRectangleCorners) {
  struct TCase {
    std::int32_t Part;
    std::int32_t AngleIndex;
  };
  const double border = settings.BorderGap + settings.FlattenTolerance;
  for (const TCase c : {TCase{1, 0}, TCase{1, 1}, TCase{0, 1}, TCase{0, 2}}) {
    SCOPED_TRACE(::testing::Message() << "part " << c.Part << " angle " << c.AngleIndex);
    const TBoundsD b = TurnedBounds(parts[c.Part], c.AngleIndex * 90.0);
    const double right = settings.SheetWidth - border - (b.MaxX - b.MinX);
    const double top = settings.SheetHeight - border - (b.MaxY - b.MinY);
    const std::vector<TPointD> expected = {{border, border}, {right, border}, {right, top}, {border, top}};
    const auto corners = cache.Candidates(c.Part, c.AngleIndex, {}, b, settings, nullptr);
    ASSERT_EQ(corners.size(), 4u);
    for (const TPointD& e : expected) {
      EXPECT_TRUE(
          std::any_of(corners.begin(), corners.end(), [&](const TPointD& p) { return PointDistance(p, e) <= 1e-6; }))
          << e.X << ", " << e.Y;
    }
  }
}

TEST(ContactCache, PartWiderThanTheSheetGetsNoCandidates) {
  const TNestSettings settings = ContactSettings();
  // 10.2 less twice the border (0) and the flattening tolerance (0.01) leaves 10.18.
  const std::vector<TNestPart> parts = {testing::PartOf({Rect(0, 0, 10.19, 1)})};
  TNestContactCache cache = testing::ContactCacheOf(parts, settings, kTolerance);
  EXPECT_TRUE(cache.Candidates(0, 0, {}, TurnedBounds(parts[0], 0), settings, nullptr).empty());
  EXPECT_EQ(cache.Candidates(0, 1, {}, TurnedBounds(parts[0], 90), settings, nullptr).size(), 0u);
}

TEST(ContactCache, HolesDoNotSplitTemplates) {
  const std::vector<TNestPart> parts = {testing::PartOf({Rect(0, 0, 10, 10), Rect(2, 2, 6, 6)}),
                                        testing::PartOf({Rect(0, 0, 10, 10), Rect(1, 1, 2, 2), Rect(5, 5, 3, 3)}),
                                        testing::PartOf({Rect(0, 0, 10, 10)}), testing::PartOf({testing::kLShape})};
  TNestContactCache cache = testing::ContactCacheOf(parts, ContactSettings(), kTolerance);
  EXPECT_EQ(cache.TemplateCount(), 2);
  EXPECT_EQ(cache.Template(0), cache.Template(1));
  EXPECT_EQ(cache.Template(0), cache.Template(2));
  EXPECT_NE(cache.Template(0), cache.Template(3));
}

// Parts share a template when their outlines agree to a micrometre, as the shape library's
// forms do; 4 µm, far below the candidate tolerance, already makes a template of its own.
// Copies of one template turned by the same relative angle are all served by one entry,
// whichever of them is fixed and at whatever absolute angle.
TEST(ContactCache, PartsShareATemplateWhenTheirOutlinesAgreeToAMicrometre) {
  struct TCase {
    double Shift;  // of the second square in its own coordinates, mm
    bool Same;
  };
  for (const TCase c : {TCase{0, true}, TCase{4e-7, true}, TCase{-4e-7, true}, TCase{4e-6, false},
                        TCase{0.004, false}, TCase{0.06, false}}) {
    SCOPED_TRACE(::testing::Message() << "shift " << c.Shift);
    const std::vector<TNestPart> parts = {testing::PartOf({Rect(0, 0, 3, 3)}),
                                          testing::PartOf({Rect(c.Shift, c.Shift, 3, 3)})};
    TNestContactCache cache = testing::ContactCacheOf(parts, ContactSettings(), kTolerance);
    EXPECT_EQ(cache.Template(0) == cache.Template(1), c.Same);
    EXPECT_EQ(cache.TemplateCount(), c.Same ? 1 : 2);

    // Relative angle 1 step from part 0 to part 1, then from 1 to 0, then the reverse (-1).
    cache.PairPaths(0, 0, 1, 1);
    cache.PairPaths(1, 1, 0, 2);
    cache.PairPaths(1, 3, 0, 2);
    EXPECT_EQ(cache.PairCount(), c.Same ? 1 : 2);
  }
}

// Squares of 2.96 and 3.04 mm agree to a tenth of a millimetre. A template shared between
// them would put every contact with the larger one 0.08 mm too close; each has its own, so
// every vertex of every pair region is a contact at the gap with the real parts.
TEST(ContactCache, PartsThatDifferBelowATenthOfAMillimetreGetTheirOwnContacts) {
  const std::vector<TNestPart> parts = {testing::PartOf({Rect(0, 0, 2.96, 2.96)}),
                                        testing::PartOf({Rect(0, 0, 3.04, 3.04)})};
  const TNestSettings settings = ContactSettings();
  TNestContactCache cache = testing::ContactCacheOf(parts, settings, kTolerance);
  EXPECT_EQ(cache.TemplateCount(), 2);
  ExpectVerticesAtTheGap(cache, parts, settings, {{1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 0}});
}

TEST(ContactCache, TemplateLeavesOutHolesAndContoursSimplifiedBelowThreePoints) {
  // The hole is left out; the thin strip simplifies below three points.
  const std::vector<TNestPart> parts = {
      testing::PartOf({Rect(0, 0, 3, 3), Rect(1, 1, 1, 1), Rect(10, 0, 10, 0.2)})};
  TNestContactCache cache = testing::ContactCacheOf(parts, ContactSettings(), kTolerance);
  ASSERT_EQ(cache.TemplatePieces(0).size(), 1u);
  EXPECT_NEAR(std::fabs(Area(cache.TemplatePieces(0))), 9, 1e-9);
}

// A C shape whose tooth reaches above the line that simplification draws across a shallow bump
// of the upper arm: the simplified outline crosses itself, so it cannot be partitioned and its
// sums go through the general Minkowski sum. The arms are thick enough for the small square to
// fit inside them, where only the filled interior of the swept band keeps it out. The candidate
// tolerance in the gap still keeps the real parts apart.
TEST(ContactCache, UnpartitionableOutlineUsesTheGeneralSum) {
  const TPolygonD c_shape = testing::Poly({{0, 0}, {20, 0}, {20, 6}, {10.5, 6}, {10, 8.2}, {9.5, 6}, {4, 6},
                                           {4, 8}, {11, 8.4}, {20, 8}, {20, 14}, {0, 14}});
  const std::vector<TNestPart> parts = {testing::PartOf({c_shape}), testing::PartOf({Rect(0, 0, 1, 1)}),
                                        testing::PartOf({Rect(0, 0, 3, 3)}), testing::PartOf({testing::kLShape})};
  const TNestSettings settings = ContactSettings();
  TNestContactCache cache = testing::ContactCacheOf(parts, settings, kTolerance);
  ASSERT_EQ(cache.TemplatePieces(0).size(), 1u);
  ASSERT_FALSE(ConvexPath(cache.TemplatePieces(0)[0]));

  for (const std::int32_t moving : {1, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << "moving part " << moving);
    const TPathsD region = cache.PairPaths(0, 0, moving, 0);
    ASSERT_FALSE(region.empty());
    for (const TPathD& path : region) {
      for (const TPointD& v : path) {
        const TPolygonRegion placed = TransformRegion(parts[moving].Geometry, 0, v);
        ASSERT_FALSE(RegionsCollide(placed, parts[0].Geometry, settings.Clearance)) << v.X << ", " << v.Y;
      }
    }
  }
}

TEST(ContactCache, RejectsInvalidCandidateTolerance) {
  struct TCase {
    double Tolerance;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {0, "NFP aday toleransı pozitif olmalıdır."},
      {-0.5, "NFP aday toleransı pozitif olmalıdır."},
      {testing::kNaN, "NFP aday toleransı: sonlu bir sayı gerekiyor."},
      {testing::kInf, "NFP aday toleransı: sonlu bir sayı gerekiyor."},
  };
  const std::vector<TNestPart> parts = {testing::PartOf({Rect(0, 0, 3, 3)})};
  for (const TCase& c : cases) {
    EXPECT_EQ(testing::GeometryErrorOf([&] { testing::ContactCacheOf(parts, ContactSettings(), c.Tolerance); }),
              c.Message)
        << c.Tolerance;
  }
}

}  // namespace
}  // namespace lumar
