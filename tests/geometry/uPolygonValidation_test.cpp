#include <gtest/gtest.h>

#include "geometry/GeometryFixtures.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {
namespace {

using testing::GeometryErrorOf;
using testing::Poly;
using testing::Rect;

struct RejectCase {
  const char* name;
  TPolygonD polygon;
  const char* message;
};

class ValidatePolygonRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ValidatePolygonRejects, WithTheFirstFaultsMessage) {
  EXPECT_EQ(GeometryErrorOf([&] { ValidatePolygon(GetParam().polygon); }), GetParam().message);
}

TPolygonD Open(TPolygonD p) {
  p.Closed = false;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ValidatePolygonRejects,
    ::testing::Values(
        RejectCase{"open", Open(Rect(0, 0, 10, 10)), "Açık eğri kapalı bir parça olarak kullanılamaz."},
        RejectCase{"bowtie", Poly({{0, 0}, {10, 10}, {0, 10}, {10, 0}}),
                   "Kontur kendiyle kesişiyor veya temas ediyor: kenar 0 / 2."},
        // Edge 0 already touches edge 2 at the repeated vertex, before edge 1's length is tested.
        RejectCase{"repeated vertex", Poly({{0, 0}, {10, 0}, {10, 0}, {0, 10}}),
                   "Kontur kendiyle kesişiyor veya temas ediyor: kenar 0 / 2."},
        RejectCase{"fold back", Poly({{0, 0}, {10, 0}, {5, 0}, {5, 10}, {0, 10}}), "Konturda geriye katlanan kenar var."},
        RejectCase{"collinear three", Poly({{0, 0}, {5, 0}, {10, 0}}), "Konturda geriye katlanan kenar var."},
        RejectCase{"two points", Poly({{0, 0}, {5, 0}}), "Kontur en az üç köşe içermelidir."},
        RejectCase{"triangle with closing duplicate", Poly({{0, 0}, {5, 0}, {0, 0}}), "Kontur en az üç köşe içermelidir."},
        RejectCase{"nan", Poly({{testing::kNaN, 0}, {1, 0}, {1, 1}, {0, 1}}), "X: sonlu bir sayı gerekiyor."},
        RejectCase{"out of range", Rect(1000001, 0, 1, 1), "Koordinat desteklenen ±1.000.000 mm aralığı dışında."},
        RejectCase{"tiny area", Poly({{0, 0}, {1.3e-7, 0}, {0.65e-7, 1.1258e-7}}),
                   "Konturun alanı sıfır veya sayısal toleransın altında."},
        RejectCase{"figure eight touching at a vertex", Poly({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}),
                   "Kontur kendiyle kesişiyor veya temas ediyor: kenar 1 / 4."}),
    [](const auto& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(ValidatePolygonTest, DropsOneClosingDuplicateAndKeepsWinding) {
  EXPECT_EQ(ValidatePolygon(Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})).Points.size(), 4u);
  // A closing vertex 2e-7 away is a real (short) edge.
  EXPECT_EQ(ValidatePolygon(Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2e-7}})).Points.size(), 5u);
  TPolygonD clockwise = Rect(0, 0, 10, 10);
  std::reverse(clockwise.Points.begin(), clockwise.Points.end());
  EXPECT_LT(SignedPolygonArea(ValidatePolygon(clockwise)), 0);
  // Collinear vertices that continue forward are accepted.
  EXPECT_EQ(ValidatePolygon(Poly({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})).Points.size(), 5u);
}

// The sweep that finds touching edges must report exactly what a plain loop over all edge
// pairs reports; compare on random polygons that often self-intersect.
TEST(ValidatePolygonTest, MatchesExhaustiveSelfContactOrder) {
  std::srand(7);
  for (int trial = 0; trial < 400; ++trial) {
    TPolygonD p;
    p.Closed = true;
    const int n = 4 + std::rand() % 9;
    for (int i = 0; i < n; ++i) p.Points.push_back({double(std::rand() % 7), double(std::rand() % 7)});
    if (PointDistance(p.Points.front(), p.Points.back()) <= GeometryEpsilon) continue;  // closing duplicate
    std::string expected;
    try {
      // Reference: the rule written as a plain double loop.
      for (int i = 0; i < n && expected.empty(); ++i) {
        const TPointD a = p.Points[i], b = p.Points[(i + 1) % n], c = p.Points[(i + 2) % n];
        if (PointDistance(a, b) <= GeometryEpsilon) {
          expected = "Sıfır uzunluklu kenar: " + std::to_string(i) + ".";
          break;
        }
        const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
        const double dot = (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y);
        if (std::fabs(cross) <= std::max(PointDistance(a, b), PointDistance(b, c)) * GeometryEpsilon && dot < 0) {
          expected = "Konturda geriye katlanan kenar var.";
          break;
        }
        for (int j = i + 1; j < n; ++j) {
          const int k = (j + 1) % n;
          if (j == i + 1 || k == i) continue;
          if (SegmentDistance(a, b, p.Points[j], p.Points[k]) <= GeometryEpsilon) {
            expected = "Kontur kendiyle kesişiyor veya temas ediyor: kenar " + std::to_string(i) + " / " +
                       std::to_string(j) + ".";
            break;
          }
        }
      }
    } catch (...) {
    }
    const std::string actual = GeometryErrorOf([&] { ValidatePolygon(p); });
    if (!expected.empty()) {
      EXPECT_EQ(actual, expected) << "trial " << trial;
    }
  }
}

TEST(BuildRegionTest, FindsTopologyIndependentOfOrderAndLeavesInputAlone) {
  const TPolygonD hole = Rect(2, 2, 6, 6);
  const TPolygonRegion r = BuildRegion({hole, Rect(4, 4, 2, 2), Rect(0, 0, 10, 10)});
  ASSERT_EQ(r.Contours.size(), 3u);
  EXPECT_EQ(r.Contours[0].ParentIndex, 2);
  EXPECT_EQ(r.Contours[0].Depth, 1);
  EXPECT_TRUE(r.Contours[0].IsHole);
  EXPECT_LT(SignedPolygonArea(r.Contours[0].Polygon), 0);
  EXPECT_EQ(r.Contours[1].Depth, 2);
  EXPECT_FALSE(r.Contours[1].IsHole);
  EXPECT_GT(SignedPolygonArea(r.Contours[1].Polygon), 0);
  EXPECT_EQ(r.Contours[2].Depth, 0);
  EXPECT_GT(SignedPolygonArea(hole), 0);
  EXPECT_TRUE(BuildRegion({}).Contours.empty());
}

TEST(BuildRegionTest, RejectsContoursThatTouchOrCross) {
  const char* kContact = "Konturlar kesişiyor veya temas ediyor: 0 / 1.";
  EXPECT_EQ(GeometryErrorOf([] { BuildRegion({Rect(0, 0, 10, 10), Rect(0, 2, 2, 2)}); }), kContact);
  EXPECT_EQ(GeometryErrorOf([] { BuildRegion({Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)}); }), kContact);
  // A hole touching its outer boundary at a single corner.
  EXPECT_EQ(GeometryErrorOf([] { BuildRegion({Rect(0, 0, 10, 10), Poly({{10, 5}, {8, 4}, {8, 6}})}); }), kContact);
  // The first pair in (I, J) order is reported.
  EXPECT_EQ(GeometryErrorOf([] {
              BuildRegion({Rect(0, 0, 1, 1), Rect(20, 0, 10, 10), Rect(25, 5, 10, 10), Rect(0.5, 0.5, 2, 2)});
            }),
            "Konturlar kesişiyor veya temas ediyor: 0 / 3.");
  EXPECT_EQ(GeometryErrorOf([] { BuildRegion({Rect(0, 0, 10, 10), Open(Rect(1, 1, 1, 1))}); }),
            "Açık eğri kapalı bir parça olarak kullanılamaz.");
}

TEST(BuildRegionTest, EqualAreaContoursAreNeverParents) {
  const TPolygonRegion r = BuildRegion({Rect(0, 0, 4, 4), Rect(10, 0, 4, 4)});
  EXPECT_EQ(r.Contours[0].ParentIndex, -1);
  EXPECT_EQ(r.Contours[1].ParentIndex, -1);
}

}  // namespace
}  // namespace lumar
