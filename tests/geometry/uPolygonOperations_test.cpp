#include <gtest/gtest.h>

#include <functional>

#include "geometry/GeometryFixtures.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonOperations.h"
#include "geometry/uPolygonCollision.h"
#include "geometry/uPolygonValidation.h"
#include "geometry/uRegionResolve.h"

namespace lumar {
namespace {

using testing::GeometryErrorOf;
using testing::Poly;
using testing::Rect;

TPolygonRegion Region(const TPolygonD& p) { return BuildRegion({p}); }

TEST(RegionOperations, BooleanAreas) {
  const TPolygonRegion a = Region(Rect(0, 0, 10, 10));
  const TPolygonRegion b = Region(Rect(5, 0, 10, 10));
  EXPECT_NEAR(RegionArea(UnionRegions(a, b)), 150, 1e-7);
  EXPECT_NEAR(RegionArea(IntersectRegions(a, b)), 50, 1e-7);
  EXPECT_NEAR(RegionArea(SubtractRegions(a, b)), 50, 1e-7);
  EXPECT_NEAR(RegionArea(UnionRegions(a, TPolygonRegion{})), 100, 1e-7);
  EXPECT_TRUE(IntersectRegions(a, Region(Rect(20, 20, 1, 1))).Contours.empty());
  // Subtracting an inner square leaves a hole, found again by the rebuild.
  const TPolygonRegion donut = SubtractRegions(a, Region(Rect(2, 2, 6, 6)));
  ASSERT_EQ(donut.Contours.size(), 2u);
  EXPECT_NEAR(RegionArea(donut), 64, 1e-7);
  EXPECT_EQ(LocatePointInRegion({5, 5}, donut), plOutside);
}

TEST(RegionOperations, OffsetGrowsErodesAndKeepsHoles) {
  const TPolygonRegion a = Region(Rect(0, 0, 10, 10));
  const TPolygonRegion grown = OffsetRegion(a, 1, 0.001);
  const TBoundsD b = PolygonBounds(grown.Contours[0].Polygon);
  EXPECT_NEAR(b.MinX, -1, 1e-6);
  EXPECT_NEAR(b.MaxY, 11, 1e-6);
  EXPECT_NEAR(RegionArea(grown), 100 + 40 + M_PI, 0.05);
  EXPECT_NEAR(RegionArea(OffsetRegion(a, -1, 0.01)), 64, 1e-6);
  EXPECT_TRUE(OffsetRegion(a, -10, 0.01).Contours.empty());
  const TPolygonRegion donut = OffsetRegion(BuildRegion({Rect(0, 0, 10, 10), Rect(2, 2, 6, 6)}), 1, 0.001);
  EXPECT_EQ(LocatePointInRegion({2.5, 5}, donut), plInside);
  EXPECT_EQ(LocatePointInRegion({5, 5}, donut), plOutside);
  // Growing two nearby parts merges them into one contour.
  const TPolygonRegion pair = BuildRegion({Rect(0, 0, 4, 4), Rect(5, 0, 4, 4)});
  EXPECT_EQ(OffsetRegion(pair, 1, 0.01).Contours.size(), 1u);
}

TEST(RegionOperations, OffsetArgumentChecksInOrder) {
  const TPolygonRegion a = Region(Rect(0, 0, 10, 10));
  struct Case {
    double distance, arc;
    const char* message;
  };
  const Case cases[] = {
      {testing::kInf, 0.01, "Offset: sonlu bir sayı gerekiyor."},
      {1, testing::kNaN, "Offset yay toleransı: sonlu bir sayı gerekiyor."},
      {1000001, 0, "Offset desteklenen aralığın dışında."},
      {1, 0, "Offset yay toleransı pozitif olmalıdır."},
  };
  for (const Case& c : cases) EXPECT_EQ(GeometryErrorOf([&] { OffsetRegion(a, c.distance, c.arc); }), c.message);
  // A tolerance far below the distance would take millions of vertices per corner.
  EXPECT_EQ(GeometryErrorOf([&] { OffsetRegion(a, 1000, 1e-9); }),
            "Offset yay toleransı bu uzaklık için çok küçük; toleransı artırın.");
  // 1,000,000 passes the range test; the grown outline then leaves the coordinate range.
  EXPECT_EQ(GeometryErrorOf([&] { OffsetRegion(a, 1000000, 1000); }),
            "Koordinat desteklenen ±1.000.000 mm aralığı dışında.");
}

TEST(RegionOperations, ResolveContoursByFillRule) {
  const std::vector<TPolygonD> nested{Rect(0, 0, 10, 10), Rect(1, 1, 8, 8)};
  EXPECT_NEAR(RegionArea(ResolveContours(nested, false)), 36, 1e-6);
  const TPolygonRegion filled = ResolveContours(nested, true);
  EXPECT_NEAR(RegionArea(filled), 100, 1e-6);
  EXPECT_EQ(filled.Contours.size(), 1u);
  // Overlapping squares are merged, not rejected.
  EXPECT_NEAR(RegionArea(ResolveContours({Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)}, true)), 175, 1e-6);
}

TEST(RegionOperations, InvalidInputsRaiseTheRebuildMessage) {
  TPolygonRegion touching;
  touching.Contours.push_back({Rect(0, 0, 10, 10), -1, 0, false});
  touching.Contours.push_back({Rect(10, 0, 5, 5), -1, 0, false});
  EXPECT_EQ(GeometryErrorOf([&] { UnionRegions(touching, TPolygonRegion{}); }),
            "Konturlar kesişiyor veya temas ediyor: 0 / 1.");
  EXPECT_EQ(GeometryErrorOf([] { ResolveContours({testing::Poly({{0, 0}, {1, 0}})}, true); }),
            "Kontur en az üç köşe içermelidir.");
}

// Area identity on random overlapping rectangles and stars: |A∪B| = |A| + |B| − |A∩B|.
TEST(RegionOperations, InclusionExclusionOnRandomShapes) {
  std::srand(11);
  for (int trial = 0; trial < 60; ++trial) {
    const auto r = [] { return (std::rand() % 1000) / 50.0; };
    const TPolygonRegion a = Region(testing::Star(2 * (3 + std::rand() % 8), 3, 6, r(), r()));
    const TPolygonRegion b = Region(Rect(r(), r(), 1 + r(), 1 + r()));
    const double u = RegionArea(UnionRegions(a, b));
    const double i = RegionArea(IntersectRegions(a, b));
    EXPECT_NEAR(u + i, RegionArea(a) + RegionArea(b), 1e-4) << trial;
    EXPECT_NEAR(RegionArea(SubtractRegions(a, b)), RegionArea(a) - i, 1e-4) << trial;
  }
}

TEST(RegionOperations, GridPolygonRoundsAsTheAdapterAndDropsOnlyWhatTheRoundingMerged) {
  // On the grid already: unchanged, bit for bit.
  const TPolygonD on_grid = Poly({{0, 0}, {0.000001, 0}, {10.000003, 5}, {0, 10}});
  const TPolygonD same = GridPolygon(on_grid);
  ASSERT_EQ(same.Points.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(same.Points[i].X, on_grid.Points[i].X);
    EXPECT_EQ(same.Points[i].Y, on_grid.Points[i].Y);
  }
  // 6e-7 apart, a valid edge, but both round to (1e-6, 0): the rounding's duplicate goes; so
  // does a last vertex that rounds onto the first.
  const TPolygonD merged = GridPolygon(Poly({{0.0000006, 0}, {0.0000012, 0}, {10, 0}, {10, 10}, {0.0000009, 0}}));
  ASSERT_EQ(merged.Points.size(), 3u);
  EXPECT_EQ(merged.Points[0].X, 0.000001);
  // An exact repeat is no work of the rounding: it stays for validation to name.
  EXPECT_EQ(GridPolygon(Poly({{0, 0}, {10, 0}, {10, 0}, {10, 10}})).Points.size(), 4u);
}

// Two contours 5.7e-7 mm apart validate, but both sides round onto x = 10.000001. The
// operations validate the rounded copy, which is what the library computes on, so the fault
// is named with the input's own contours before any library call.
TEST(RegionOperations, InputsAreValidatedOnTheGridTheLibraryUses) {
  const std::vector<TPolygonD> apart{Rect(0, 0, 10.0000006, 10), Rect(10.00000117, 0, 10, 10)};
  TPolygonRegion region;
  ASSERT_NO_THROW(region = BuildRegion(apart));
  EXPECT_EQ(GeometryErrorOf([&] { UnionRegions(region, TPolygonRegion{}); }),
            "Konturlar kesişiyor veya temas ediyor: 0 / 1.");
  EXPECT_EQ(GeometryErrorOf([&] { OffsetRegion(region, 1, 0.01); }), "Konturlar kesişiyor veya temas ediyor: 0 / 1.");
}

// A region on the grid that validates reaches the library unchanged: the union with nothing
// gives back its own vertices (the library only drops collinear ones) and its own area.
TEST(RegionOperations, ValidGridRegionsPassTheOperationsUnchanged) {
  std::srand(5);
  for (int trial = 0; trial < 40; ++trial) {
    const auto r = [] { return (std::rand() % 100000) / 7919.0; };
    std::vector<TPolygonD> polygons{GridPolygon(testing::Star(2 * (3 + std::rand() % 6), 3, 6, r(), r()))};
    // A second contour within a few grid steps of the first one's right-most vertex.
    const TBoundsD b = PolygonBounds(polygons[0]);
    const double gap = (1 + std::rand() % 4) * 1e-6;
    polygons.push_back(GridPolygon(Rect(b.MaxX + gap, b.MinY, 1 + r(), 1 + r())));
    TPolygonRegion region;
    try {
      region = BuildRegion(polygons);
    } catch (const EGeometryError&) {
      continue;  // the two touch within the tolerance: not a case for this test
    }
    const TPolygonRegion result = UnionRegions(region, TPolygonRegion{});
    EXPECT_NEAR(RegionArea(result), RegionArea(region), 1e-9) << trial;
    for (const TPolygonContour& contour : result.Contours) {
      for (const TPointD& p : contour.Polygon.Points) {
        bool found = false;
        for (const TPolygonD& polygon : polygons)
          for (const TPointD& q : polygon.Points) found = found || (p.X == q.X && p.Y == q.Y);
        EXPECT_TRUE(found) << trial << ": " << p.X << ", " << p.Y;
      }
    }
  }
}

// With both inputs invalid, A's fault is reported: A is rebuilt before B.
TEST(RegionOperations, BothInputsInvalidReportTheFirst) {
  TPolygonRegion bow_tie, segment;
  bow_tie.Contours.push_back({Poly({{0, 0}, {10, 10}, {0, 10}, {10, 0}}), -1, 0, false});
  segment.Contours.push_back({Poly({{0, 0}, {5, 5}}), -1, 0, false});
  const std::string crossing = "Kontur kendiyle kesişiyor veya temas ediyor: kenar 0 / 2.";
  const std::string too_few = "Kontur en az üç köşe içermelidir.";
  using TBinary = std::function<void(const TPolygonRegion&, const TPolygonRegion&)>;
  const std::vector<std::pair<const char*, TBinary>> operations{
      {"union", [](const auto& A, const auto& B) { UnionRegions(A, B); }},
      {"intersection", [](const auto& A, const auto& B) { IntersectRegions(A, B); }},
      {"difference", [](const auto& A, const auto& B) { SubtractRegions(A, B); }},
      {"merge", [](const auto& A, const auto& B) { MergedRegions(A, B); }},
      {"collision", [](const auto& A, const auto& B) { RegionsCollide(A, B, 1); }},
      {"distance", [](const auto& A, const auto& B) { RegionBoundaryDistance(A, B); }},
  };
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(GeometryErrorOf([&] { operation(bow_tie, segment); }), crossing) << name;
    EXPECT_EQ(GeometryErrorOf([&] { operation(segment, bow_tie); }), too_few) << name;
  }
}

}  // namespace
}  // namespace lumar
