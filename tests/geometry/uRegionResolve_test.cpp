// The area drawings fill: outlines that cross, touch or run back over themselves, and shapes
// that touch or overlap one another, resolved by their fill rule into valid regions.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "geometry/GeometryFixtures.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"
#include "geometry/uRegionResolve.h"

namespace lumar {
namespace {

using testing::Poly;
using testing::Rect;

// A pentagram drawn in one stroke: every second of five points on a circle of radius R.
TPolygonD OneStrokeStar(double R) {
  TPolygonD star{{}, true};
  for (int k = 0; k < 5; ++k) {
    const double angle = M_PI / 2 + k * 4 * M_PI / 5;
    star.Points.push_back({R * std::cos(angle), R * std::sin(angle)});
  }
  return star;
}

// The star's outline (ten vertices) and its inner pentagon, whose corners are the crossings.
double StarOutlineArea(double R) {
  const double inner = R * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);
  return 5 * R * inner * std::sin(M_PI / 5);
}
double StarPentagonArea(double R) {
  const double inner = R * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);
  return 2.5 * inner * inner * std::sin(2 * M_PI / 5);
}

// A regular N-gon of radius R about the origin, drawn from its centre out to (R, 0), once
// round and back to the centre: a circle closed through its centre.
TPolygonD CircleThroughCentre(double R, int N) {
  TPolygonD p{{{0, 0}}, true};
  for (int k = 0; k <= N; ++k) p.Points.push_back({R * std::cos(2 * M_PI * k / N), R * std::sin(2 * M_PI * k / N)});
  return p;
}

double PolygonArea(const TPolygonD& P) { return std::fabs(SignedPolygonArea(P)); }

struct TFillCase {
  const char* Name;
  std::vector<TPolygonD> Polygons;
  bool NonZero;
  std::size_t Contours;
  std::size_t Holes;
  double Area;
};

std::ostream& operator<<(std::ostream& Out, const TFillCase& Case) { return Out << Case.Name; }

class FilledAreaCases : public ::testing::TestWithParam<TFillCase> {};

TEST_P(FilledAreaCases, GiveTheAreaTheDrawingFillsAsAValidRegion) {
  const TFillCase& c = GetParam();
  // As drawn, none of them is a region.
  ASSERT_THROW(BuildRegion(c.Polygons), EContourContact);
  const TPolygonRegion region = FilledArea(c.Polygons, c.NonZero);
  EXPECT_EQ(region.Contours.size(), c.Contours);
  std::size_t holes = 0;
  for (const TPolygonContour& contour : region.Contours) holes += contour.IsHole ? 1 : 0;
  EXPECT_EQ(holes, c.Holes);
  // Bridges and fillets of the closing add a few square micrometres at most.
  EXPECT_NEAR(RegionArea(region), c.Area, 1e-4);
  EXPECT_NO_THROW(BuildRegion(RegionPolygons(region)));
  // The drawn outline lies within the area it fills: nothing to add for the cut.
  EXPECT_EQ(RegionArea(WithLinesOutside(c.Polygons, region)), RegionArea(region));
}

const double kStarR = 10;
const TPolygonD kCircle = CircleThroughCentre(5, 64);

INSTANTIATE_TEST_SUITE_P(
    Drawings, FilledAreaCases,
    ::testing::Values(
        // Non-zero: the inner pentagon is wound twice and filled.
        TFillCase{"star_non_zero", {OneStrokeStar(kStarR)}, true, 1, 0, StarOutlineArea(kStarR)},
        // Even-odd: the pentagon is a hole touching the points at its five corners.
        TFillCase{"star_even_odd", {OneStrokeStar(kStarR)}, false, 2, 1,
                  StarOutlineArea(kStarR) - StarPentagonArea(kStarR)},
        TFillCase{"bow_tie", {Poly({{0, 0}, {10, 10}, {0, 10}, {10, 0}})}, true, 1, 0, 50},
        TFillCase{"touching_itself_at_one_point", {Poly({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}})}, true, 1, 0,
                  2},
        TFillCase{"circle_closed_through_its_centre", {kCircle}, true, 1, 0,
                  PolygonArea(Poly(std::vector<TPointD>(kCircle.Points.begin() + 1, kCircle.Points.end() - 1)))},
        TFillCase{"repeated_corner", {Poly({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}})}, true, 1, 0, 100},
        // Two valid squares: non-zero, they share a corner; even-odd, they overlap and fill
        // two L shapes touching at two corners, which the closing joins into a ring.
        TFillCase{"squares_sharing_a_corner", {Rect(0, 0, 10, 10), Rect(10, 10, 10, 10)}, true, 1, 0, 200},
        TFillCase{"overlapping_squares_even_odd", {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)}, false, 2, 1, 150}),
    [](const ::testing::TestParamInfo<TFillCase>& Info) { return std::string(Info.param.Name); });

TEST(FilledAreaTest, OutlinesWithoutAreaGiveTheEmptyRegion) {
  EXPECT_TRUE(FilledArea({Poly({{0, 0}, {10, 0}, {5, 0}})}, true).Contours.empty());
  EXPECT_TRUE(FilledArea({Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)}, false).Contours.empty());
  EXPECT_EQ(testing::GeometryErrorOf([] { FilledArea({Poly({{0, 0}, {testing::kNaN, 0}, {5, 5}})}, true); }),
            "X: sonlu bir sayı gerekiyor.");
}

TEST(FilledAreaTest, SliversThinnerThanTheToleranceDoNotStopIt) {
  // A needle out of the square, 10 mm long and 1e-13 mm wide where it turns back: validation
  // sees it fold back, and growing and shrinking the area leaves it as thin as before. The
  // area is then grown by PinchClosingMM all round (40 mm of square, twice 10 mm of needle).
  const TPolygonD needle = Poly({{0, 0}, {10, 0}, {10, 5}, {20, 5.000003}, {13.333333, 5.000001}, {10, 5.000001},
                                 {10, 10}, {0, 10}});
  ASSERT_THROW(BuildRegion({needle}), EContourContact);
  const TPolygonRegion region = FilledArea({needle}, true);
  EXPECT_NEAR(RegionArea(region), 100 + 60 * PinchClosingMM, 1e-4);
  EXPECT_NE(LocatePointInRegion({15, 5.0000015}, region), plOutside);
  EXPECT_NO_THROW(BuildRegion(RegionPolygons(region)));
}

TEST(FilledAreaTest, ClosingStaysWithinItsToleranceOfTheDrawing) {
  // Two star points meet at each corner of the pentagon hole; everywhere else the closed
  // outline keeps to the drawn one.
  const TPolygonRegion star = FilledArea({OneStrokeStar(kStarR)}, false);
  const TPolygonD drawn = OneStrokeStar(kStarR);
  for (const TPolygonContour& contour : star.Contours) {
    for (const TPointD& p : contour.Polygon.Points) {
      double nearest = 1e300;
      for (std::size_t i = 0; i < drawn.Points.size(); ++i)
        nearest = std::min(nearest, PointSegmentDistance(p, drawn.Points[i], drawn.Points[(i + 1) % 5]));
      EXPECT_LE(nearest, PinchClosingMM) << p.X << ", " << p.Y;
    }
  }
}

TEST(WithLinesOutsideTest, ASpikeOutOfTheFilledAreaJoinsThePart) {
  // Out from the right side to x = 20 and straight back: no area, but cut all the same.
  const TPolygonD outward = Poly({{0, 0}, {10, 0}, {10, 5}, {20, 5}, {10, 5}, {10, 10}, {0, 10}});
  const TPolygonRegion square = FilledArea({outward}, true);
  EXPECT_NEAR(RegionArea(square), 100, 1e-4);
  EXPECT_EQ(LocatePointInRegion({19.9, 5}, square), plOutside);
  const TPolygonRegion cut = WithLinesOutside({outward}, square);
  ASSERT_EQ(cut.Contours.size(), 1u);
  EXPECT_NE(LocatePointInRegion({19.9, 5}, cut), plOutside);
  EXPECT_NE(LocatePointInRegion({20 + PinchClosingMM / 2, 5}, cut), plOutside);
  // A band 2 µm wide along the 10 mm spike.
  EXPECT_NEAR(RegionArea(cut), 100 + 10 * 2 * PinchClosingMM, 1e-4);
  // The same spike pointing into the square is inside what is cut already.
  const TPolygonD inward = Poly({{0, 0}, {10, 0}, {10, 5}, {2, 5}, {10, 5}, {10, 10}, {0, 10}});
  const TPolygonRegion filled = FilledArea({inward}, true);
  EXPECT_EQ(RegionArea(WithLinesOutside({inward}, filled)), RegionArea(filled));
}

TEST(WithLinesOutsideTest, OnlyWhatLiesOutsideTheRegionBecomesABand) {
  const TPolygonRegion square = BuildRegion({Rect(0, 0, 10, 10)});
  const auto open = [](std::vector<TPointD> Points) { return TPolygonD{std::move(Points), false}; };
  // From the middle of the square out to x = 20: the 10 mm outside, 2 µm wide, joins it.
  const TPolygonRegion crossing = WithLinesOutside({open({{5, 5}, {20, 5}})}, square);
  ASSERT_EQ(crossing.Contours.size(), 1u);
  EXPECT_NEAR(RegionArea(crossing), 100 + 10 * 2 * PinchClosingMM, 1e-5);
  EXPECT_NE(LocatePointInRegion({20 + PinchClosingMM / 2, 5}, crossing), plOutside);
  // Away from the square, a closed line is a ring of band along its three edges, the closing
  // one included, around the area it does not fill.
  const TPolygonRegion apart = WithLinesOutside({Poly({{30, 0}, {40, 0}, {40, 10}})}, square);
  EXPECT_EQ(apart.Contours.size(), 3u);
  EXPECT_NE(LocatePointInRegion({35, 5}, apart), plOutside);
  EXPECT_EQ(LocatePointInRegion({38, 2}, apart), plOutside);
  // Inside, on the boundary, or within the closing's tolerance of it: nothing to add.
  for (const TPolygonD& line : {open({{1, 1}, {9, 9}}), open({{0, 0}, {10, 0}}),
                               open({{2, -PinchClosingMM / 2}, {8, -PinchClosingMM / 2}})})
    EXPECT_EQ(RegionArea(WithLinesOutside({line}, square)), RegionArea(square));
}

TEST(UnitedRegionsTest, UniteManyRegionsAndCloseOnlyWhereTheyTouch) {
  const auto square = [](double X, double Y, double Size) { return BuildRegion({Rect(X, Y, Size, Size)}); };
  bool closed = true;
  // Overlapping, and one with a hole that another fills in part.
  TPolygonRegion frame = BuildRegion({Rect(20, 0, 10, 10), Rect(23, 3, 4, 4)});
  const TPolygonRegion apart = UnitedRegions({square(0, 0, 10), square(5, 5, 10), frame, square(24, 4, 1)}, closed);
  EXPECT_FALSE(closed);
  EXPECT_NEAR(RegionArea(apart), 175 + 84 + 1, 1e-9);
  EXPECT_EQ(apart.Contours.size(), 4u);
  // Two squares sharing a corner: joined by the closing, and said so.
  const TPolygonRegion corner = UnitedRegions({square(0, 0, 10), square(10, 10, 10), square(40, 0, 1)}, closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(corner.Contours.size(), 2u);
  EXPECT_NEAR(RegionArea(corner), 201, 1e-4);
  EXPECT_TRUE(UnitedRegions({}, closed).Contours.empty());
}

TEST(MergedRegionsTest, MembersTouchingAtACornerOrWithinTheGridBecomeOneContour) {
  const TPolygonRegion a = BuildRegion({Rect(0, 0, 10, 10)});
  const TPolygonRegion corner = MergedRegions(a, BuildRegion({Rect(10, 10, 10, 10)}));
  EXPECT_EQ(corner.Contours.size(), 1u);
  EXPECT_NEAR(RegionArea(corner), 200, 1e-4);
  // 5.7e-7 mm apart, which validation accepts, but both sides round onto x = 10.000001.
  const TPolygonRegion near = MergedRegions(BuildRegion({Rect(0, 0, 10.0000006, 10)}),
                                            BuildRegion({Rect(10.00000117, 0, 10, 10)}));
  EXPECT_EQ(near.Contours.size(), 1u);
  EXPECT_NEAR(RegionArea(near), 200, 1e-4);
}

}  // namespace
}  // namespace lumar
