#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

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

// ValidatePolygon's faults written out as plain loops: every check in order, every pair of
// non-adjacent edges, no sweep.
std::string PlainPolygonFault(const TPolygonD& input) {
  std::vector<TPointD> p = input.Points;
  if (p.size() > 1 && PointDistance(p.front(), p.back()) <= GeometryEpsilon) p.pop_back();
  const int n = static_cast<int>(p.size());
  if (n < 3) return "Kontur en az üç köşe içermelidir.";
  for (int i = 0; i < n; ++i) {
    const TPointD a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    if (PointDistance(a, b) <= GeometryEpsilon) return "Sıfır uzunluklu kenar: " + std::to_string(i) + ".";
    const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
    const double dot = (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y);
    if (std::fabs(cross) <= std::max(PointDistance(a, b), PointDistance(b, c)) * GeometryEpsilon && dot < 0)
      return "Konturda geriye katlanan kenar var.";
    for (int j = i + 1; j < n; ++j) {
      const int k = (j + 1) % n;
      if (j == i + 1 || k == i) continue;
      if (SegmentDistance(a, b, p[j], p[k]) <= GeometryEpsilon)
        return "Kontur kendiyle kesişiyor veya temas ediyor: kenar " + std::to_string(i) + " / " + std::to_string(j) + ".";
    }
  }
  if (std::fabs(SignedPolygonArea(Poly(p))) <= GeometryEpsilon * GeometryEpsilon)
    return "Konturun alanı sıfır veya sayısal toleransın altında.";
  return "";
}

// The point at parameter t along a→b moved by `distance` to its left, or to its right when
// negative (t outside 0..1 lies beyond an end).
TPointD Beside(const TPointD& a, const TPointD& b, double t, double distance) {
  const double length = PointDistance(a, b);
  const TPointD normal{-(b.Y - a.Y) / length, (b.X - a.X) / length};
  return {a.X + t * (b.X - a.X) + distance * normal.X, a.Y + t * (b.Y - a.Y) + distance * normal.Y};
}

// 1e-7 ± 0.5e-7: near-touching distances on both sides of the tolerance.
double NearTouch(std::mt19937& random) { return std::uniform_real_distribution<double>(0.5e-7, 1.5e-7)(random); }

// The sweep that finds touching edges must report exactly what the plain loops report, a
// fault or none: random polygons on a small integer grid (many exact contacts), random real
// polygons, and star-shaped real polygons with a vertex moved to near-touching distance of a
// non-adjacent edge, half of them axis-parallel so that only the sweep's margin keeps the pair.
TEST(ValidatePolygonTest, MatchesThePlainLoops) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  int valid[3] = {}, faults[3] = {};
  for (int trial = 0; trial < 3000; ++trial) {
    const int kind = trial % 3;
    const int n = 4 + static_cast<int>(unit(random) * 9);
    TPolygonD p;
    p.Closed = true;
    for (int i = 0; i < n; ++i) {
      if (kind == 0) {
        p.Points.push_back({std::floor(unit(random) * 7), std::floor(unit(random) * 7)});
      } else if (kind == 1) {
        p.Points.push_back({unit(random) * 10, unit(random) * 10});
      } else {
        // A star-like ring about (5, 5): often simple, so valid polygons come up too.
        const double angle = 2 * M_PI * (i + 0.8 * unit(random)) / n;
        const double radius = 1 + 4 * unit(random);
        p.Points.push_back({5 + radius * std::cos(angle), 5 + radius * std::sin(angle)});
      }
    }
    if (kind == 2) {
      const int edge = static_cast<int>(unit(random) * n);
      const int vertex = (edge + 2 + static_cast<int>(unit(random) * (n - 2))) % n;  // not on the edge
      const TPointD a = p.Points[edge];
      TPointD& b = p.Points[(edge + 1) % n];
      if (trial % 2 == 0) {
        const double length = (unit(random) < 0.5 ? -1 : 1) * (1 + 3 * unit(random));
        b = unit(random) < 0.5 ? TPointD{a.X + length, a.Y} : TPointD{a.X, a.Y + length};
      }
      const double t = unit(random) < 0.3 ? -unit(random) * 1e-7 : unit(random);
      p.Points[vertex] = Beside(a, b, t, (unit(random) < 0.5 ? -1 : 1) * NearTouch(random));
    }
    const std::string expected = PlainPolygonFault(p);
    EXPECT_EQ(GeometryErrorOf([&] { ValidatePolygon(p); }), expected) << "trial " << trial;
    ++(expected.empty() ? valid[kind] : faults[kind]);
  }
  // Every kind gives both answers.
  for (int kind = 0; kind < 3; ++kind) {
    EXPECT_GT(valid[kind], 50) << kind;
    EXPECT_GT(faults[kind], 500) << kind;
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

// A square in the notch of an L lies within the L's bounding box but outside its material:
// the probe point decides, not the box, so neither contour is the other's parent, whether the
// square's area is smaller than the L's or equal to it.
TEST(BuildRegionTest, ContourInAnotherBoxButOutsideItsMaterialHasNoParent) {
  const TPolygonD l_shape = Poly({{0, 0}, {20, 0}, {20, 4}, {4, 4}, {4, 20}, {0, 20}});  // area 144
  for (const TPolygonD& square : {Rect(7, 7, 10, 10), Rect(6, 6, 12, 12)}) {
    const TPolygonRegion r = BuildRegion({square, l_shape});
    EXPECT_EQ(r.Contours[0].ParentIndex, -1) << square.Points[0].X;
    EXPECT_EQ(r.Contours[1].ParentIndex, -1) << square.Points[0].X;
  }
}

// BuildRegion's contact test written out plainly: every pair of contours in (I, J) order,
// every pair of their edges.
std::string PlainContactFault(const std::vector<TPolygonD>& polygons) {
  for (std::size_t i = 0; i < polygons.size(); ++i)
    for (std::size_t j = i + 1; j < polygons.size(); ++j) {
      const auto& a = polygons[i].Points;
      const auto& b = polygons[j].Points;
      for (std::size_t e = 0; e < a.size(); ++e)
        for (std::size_t f = 0; f < b.size(); ++f)
          if (SegmentDistance(a[e], a[(e + 1) % a.size()], b[f], b[(f + 1) % b.size()]) <= GeometryEpsilon)
            return "Konturlar kesişiyor veya temas ediyor: " + std::to_string(i) + " / " + std::to_string(j) + ".";
    }
  return "";
}

// The sweep over the contours' edges reports what the plain loop reports: random rectangles
// and convex polygons, in every other trial one of them moved to near-touching distance of
// another's edge (for rectangles the gap lies between axis-parallel boxes).
TEST(BuildRegionTest, ContactSweepMatchesThePlainLoop) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  int near_contacts = 0, near_clear = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const bool rectangles = trial % 4 < 2;
    std::vector<TPolygonD> polygons(2 + static_cast<std::size_t>(unit(random) * 4));
    for (TPolygonD& polygon : polygons) {
      if (rectangles) {
        polygon = Rect(unit(random) * 20, unit(random) * 20, 1 + unit(random) * 5, 1 + unit(random) * 5);
      } else {
        const int n = 3 + static_cast<int>(unit(random) * 5);
        const double turn = unit(random) * 2 * M_PI, radius = 1 + unit(random) * 3;
        const TPointD centre{unit(random) * 20, unit(random) * 20};
        polygon.Closed = true;
        for (int k = 0; k < n; ++k)
          polygon.Points.push_back({centre.X + radius * std::cos(turn + 2 * M_PI * k / n),
                                    centre.Y + radius * std::sin(turn + 2 * M_PI * k / n)});
      }
    }
    const bool near = trial % 2 == 1;
    if (near) {
      const std::size_t i = static_cast<std::size_t>(unit(random) * (polygons.size() - 1));
      const std::size_t j = i + 1 + static_cast<std::size_t>(unit(random) * (polygons.size() - 1 - i));
      const auto& fixed = polygons[i].Points;
      const std::size_t e = static_cast<std::size_t>(unit(random) * fixed.size());
      const TPointD v = polygons[j].Points[static_cast<std::size_t>(unit(random) * polygons[j].Points.size())];
      // Outside the fixed contour (counter-clockwise, so to the right of its edge), beside the
      // edge or just beyond its end.
      const double t = unit(random) < 0.3 ? 1 + unit(random) * 1e-7 : unit(random);
      const TPointD target = Beside(fixed[e], fixed[(e + 1) % fixed.size()], t, -NearTouch(random));
      polygons[j] = TranslatePolygon(polygons[j], target.X - v.X, target.Y - v.Y);
    }
    const std::string expected = PlainContactFault(polygons);
    EXPECT_EQ(GeometryErrorOf([&] { BuildRegion(polygons); }), expected) << "trial " << trial;
    if (near) ++(expected.empty() ? near_clear : near_contacts);
  }
  // Near-touching pairs fall on both sides of the tolerance.
  EXPECT_GT(near_clear, 150);
  EXPECT_GT(near_contacts, 150);
}

}  // namespace
}  // namespace lumar
