/*
 * Checks that ValidateNestResult accepts a sound layout and names the fault in a broken one. Each
 * case starts from a fresh AuditFixture, changes it through a callback and compares the exact
 * error text, where an empty text means the layout must pass. Changes are kept small so that the
 * intended rule is the one that fails, and pairs of cases on either side of a tolerance pin its
 * size. Two further tests cover parts in holes and the bounds comparison.
 */
#include <gtest/gtest.h>

#include <functional>

#include "nesting/NestFixtures.h"
#include "nesting/uNestAudit.h"

namespace lumar {
namespace {

using testing::Box;
using testing::ErrorOf;
using testing::PartOf;

// Two 3 × 3 squares on a 30 × 30 sheet, placed by hand.
struct AuditFixture {
  std::vector<TNestPart> parts{PartOf({Box(3, 3)}), PartOf({Box(3, 3)})};
  TNestResult result;

  // Settings come first because Gap() reads them. The second square starts at x = 1 + 3 + 1.02 =
  // 5.02, exactly the required distance from the first.
  AuditFixture() {
    result.Settings = testing::SmallSheet(30, 30);
    result.Settings.BorderGap = 1;
    result.TotalCount = 2;
    Place(0, 1, 1);
    Place(1, 1 + 3 + Gap(), 1);
  }
  double Gap() const { return result.Settings.Clearance + 2 * result.Settings.FlattenTolerance; }
  // Builds the shape from the same translation it records, so the two agree until a case changes
  // one. The index must exist in parts.
  void Place(std::int32_t index, double x, double y) {
    TNestPlacement p;
    p.PartIndex = index;
    p.Translation = {x, y};
    p.Geometry = TransformRegion(parts[index].Geometry, 0, {x, y});
    p.CollisionGeometry = p.Geometry;
    result.Placements.push_back(p);
  }
};

struct AuditCase {
  const char* name;
  std::function<void(AuditFixture&)> breakIt;
  const char* message;
};

class AuditRejects : public ::testing::TestWithParam<AuditCase> {};

TEST_P(AuditRejects, BrokenLayout) {
  AuditFixture f;
  GetParam().breakIt(f);
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { ValidateNestResult(f.parts, f.result); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AuditRejects,
    ::testing::Values(
        AuditCase{"Sound", [](AuditFixture&) {}, ""},
        AuditCase{"BadSettings", [](AuditFixture& f) { f.result.Settings.RotationStep = 0; },
                  "Dönüş adımı 1..360 derece olmalıdır (360: döndürme kapalı)."},
        AuditCase{"TotalCount", [](AuditFixture& f) { f.result.TotalCount = 3; }, "Sonuç parça sayısı geçersiz."},
        AuditCase{"IndexOutOfRange", [](AuditFixture& f) { f.result.Placements[1].PartIndex = 2; },
                  "Sonuç parça indeksi geçersiz."},
        AuditCase{"PlacedTwice", [](AuditFixture& f) { f.result.Placements[1] = f.result.Placements[0]; },
                  "Parça iki kez yerleştirilmiş."},
        AuditCase{"OutsideBorder",
                  [](AuditFixture& f) {
                    // At y = 10 the square is far from the first one, so just the border can fail:
                    // its right edge is at 29.000001 and the limit is 30 - 1 = 29.
                    f.result.Placements.pop_back();
                    f.Place(1, 30 - 1 - 3 + 1e-6, 10);
                  },
                  "Parça levha sınırını aşıyor."},
        AuditCase{"WithinBorderSlack",
                  [](AuditFixture& f) {
                    // The same spot, but 1e-8 over the limit, which counts as rounding.
                    f.result.Placements.pop_back();
                    f.Place(1, 30 - 1 - 3 + 1e-8, 10);
                  },
                  ""},
        AuditCase{"TooClose",
                  [](AuditFixture& f) {
                    // Leaves 1.019 between the squares: more than the clearance of 1 but less than
                    // 1.02, so the flattening tolerance of both parts has to be counted.
                    f.result.Placements.pop_back();
                    f.Place(1, 1 + 3 + f.Gap() - 0.001, 1);
                  },
                  "Sonuçta çakışma veya yetersiz parça aralığı var."},
        AuditCase{"InsideMaterial",
                  [](AuditFixture& f) {
                    // The small square sits 4 from the nearest edge of the large one, well beyond
                    // the gap, so a check of boundary distance alone would miss it. Placements are
                    // rebuilt because they hold copies of the old shape.
                    f.parts[0] = PartOf({Box(20, 20)});
                    f.result.Placements.clear();
                    f.Place(0, 1, 1);
                    f.Place(1, 5, 5);
                  },
                  "Sonuçta çakışma veya yetersiz parça aralığı var."},
        AuditCase{"ShapeNotItsPartMoved",
                  [](AuditFixture& f) {
                    // The shape moves away from its neighbour, so spacing still holds and only the
                    // mismatch with Translation is left to find.
                    TNestPlacement& p = f.result.Placements[1];
                    p.Geometry = TransformRegion(f.parts[1].Geometry, 0, {p.Translation.X + 1e-3, p.Translation.Y});
                  },
                  "Yerleşimin şekli, parçanın açısı ve kaydırmasıyla uyuşmuyor."},
        AuditCase{"AngleNotTheShapes", [](AuditFixture& f) { f.result.Placements[0].Angle = 90; },
                  "Yerleşimin şekli, parçanın açısı ve kaydırmasıyla uyuşmuyor."},
        AuditCase{"ShapeWithinPlacementSlack",
                  [](AuditFixture& f) {
                    TNestPlacement& p = f.result.Placements[1];
                    p.Geometry = TransformRegion(f.parts[1].Geometry, 0, {p.Translation.X + 1e-8, p.Translation.Y});
                  },
                  ""},
        AuditCase{"PlacedAndUnplaced", [](AuditFixture& f) { f.result.Unplaced = {1}; }, "Sonuçta yinelenen parça var."},
        AuditCase{"Missing", [](AuditFixture& f) { f.result.Placements.pop_back(); }, "Sonuçta eksik parça var."},
        AuditCase{"UnplacedNegative", [](AuditFixture& f) { f.result.Unplaced = {-1}; },
                  "Yerleşmeyen parça indeksi geçersiz."},
        AuditCase{"InvalidGeometry",
                  [](AuditFixture& f) { f.result.Placements[0].Geometry.Contours[0].Polygon.Points.resize(2); },
                  "Kontur en az üç köşe içermelidir."}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// On the sheet the hole spans 3 to 19 and the small part 5 to 9, leaving 2 on the near sides where
// 1.02 is needed. The same layout passes or fails by the setting alone.
TEST(AuditTest, PartInHoleDependsOnTheHoleSetting) {
  std::vector<TNestPart> parts{PartOf({Box(20, 20), Box(16, 16, 2, 2)}), PartOf({Box(4, 4)})};
  TNestResult r;
  r.Settings = testing::SmallSheet(30, 30);
  r.TotalCount = 2;
  for (std::int32_t i = 0; i < 2; ++i) {
    TNestPlacement p;
    p.PartIndex = i;
    p.Translation = i == 0 ? TPointD{1, 1} : TPointD{5, 5};
    p.Geometry = TransformRegion(parts[i].Geometry, 0, p.Translation);
    p.CollisionGeometry = p.Geometry;
    r.Placements.push_back(p);
  }
  EXPECT_NO_THROW(ValidateNestResult(parts, r));
  r.Settings.AllowInsideHoles = false;
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { ValidateNestResult(parts, r); }),
            "Sonuçta çakışma veya yetersiz parça aralığı var.");
}

// With a gap of 2, boxes exactly 3 - 1 = 2 apart are not yet disjoint; 2.001 apart they are.
TEST(AuditTest, DisjointBoundsIsStrict) {
  const TBoundsD a{0, 0, 1, 1, true};
  EXPECT_FALSE(DisjointBounds(a, TBoundsD{3, 0, 4, 1, true}, 2));
  EXPECT_TRUE(DisjointBounds(a, TBoundsD{3.001, 0, 4, 1, true}, 2));
  EXPECT_TRUE(DisjointBounds(TBoundsD{0, 5, 1, 6, false}, a, 2));
}

}  // namespace
}  // namespace lumar
