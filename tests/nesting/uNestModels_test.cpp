/*
 * Checks two things with no placement run behind them: which error ValidateNestSettings reports
 * for a given change, and the geometry helpers that build, transform and outline regions. The
 * settings half is table driven: each row alters a fresh copy of the default settings, and the
 * text of the resulting EGeometryError is compared word for word. The region half works on small
 * boxes whose bounds and areas can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <limits>

#include "nesting/NestFixtures.h"

namespace lumar {
namespace {

using testing::Box;
using testing::ErrorOf;

struct SettingsCase {
  const char* name;
  // A plain function pointer, so a lambda given here must capture nothing. kNaN can still be used
  // inside one because it has namespace scope.
  void (*change)(TNestSettings&);
  const char* message;  // "" = accepted
};

// Comparisons with NaN are false, so a test such as "x < low || x > high" would let it through.
// That is why finiteness has its own rule and message.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class SettingsValidation : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsValidation, FirstFailingRuleReports) {
  TNestSettings s = DefaultNestSettings();
  GetParam().change(s);
  // ErrorOf yields the message of the thrown EGeometryError, so an accepted setting compares equal
  // to the empty string.
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { ValidateNestSettings(s); }), GetParam().message);
}

// Limits are probed from both sides: a width of 100000 passes and 100000.001 fails. On a 10 by 10
// sheet a border of 5 leaves 10 - 2 * 5 = 0 and is refused, while 4.99 leaves 0.02 and passes.
// WidthNaNBeforeRanges breaks two rules at once and fixes their order: the finiteness message wins
// over the clearance one. The row name becomes part of the test name, so it must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsValidation,
    ::testing::Values(
        SettingsCase{"Defaults", [](TNestSettings&) {}, ""},
        SettingsCase{"WidthAtLimit", [](TNestSettings& s) { s.SheetWidth = 100000; }, ""},
        SettingsCase{"WidthTooBig", [](TNestSettings& s) { s.SheetWidth = 100000.001; },
                     "Levha ölçüleri 0..100.000 mm aralığında olmalıdır."},
        SettingsCase{"HeightZero", [](TNestSettings& s) { s.SheetHeight = 0; },
                     "Levha ölçüleri 0..100.000 mm aralığında olmalıdır."},
        SettingsCase{"WidthNaNBeforeRanges", [](TNestSettings& s) { s.SheetWidth = kNaN; s.Clearance = -5; },
                     "Levha eni: sonlu bir sayı gerekiyor."},
        SettingsCase{"TimeNaN", [](TNestSettings& s) { s.TimeLimitSeconds = kNaN; }, "Süre: sonlu bir sayı gerekiyor."},
        SettingsCase{"ToleranceInfinite", [](TNestSettings& s) { s.FlattenTolerance = 1.0 / 0.0; },
                     "Eğri toleransı: sonlu bir sayı gerekiyor."},
        SettingsCase{"NegativeClearance", [](TNestSettings& s) { s.Clearance = -1; },
                     "Parça/kenar boşluğu levha için geçersiz."},
        SettingsCase{"BorderHalfSheet", [](TNestSettings& s) { s.SheetWidth = s.SheetHeight = 10; s.BorderGap = 5; },
                     "Parça/kenar boşluğu levha için geçersiz."},
        SettingsCase{"BorderJustBelowHalf", [](TNestSettings& s) { s.SheetWidth = s.SheetHeight = 10; s.BorderGap = 4.99; },
                     ""},
        SettingsCase{"RotationOff", [](TNestSettings& s) { s.RotationStep = 360; }, ""},
        SettingsCase{"RotationTooSmall", [](TNestSettings& s) { s.RotationStep = 0.5; },
                     "Dönüş adımı 1..360 derece olmalıdır (360: döndürme kapalı)."},
        SettingsCase{"SearchStepSmall", [](TNestSettings& s) { s.SearchStep = 0.09; }, "Arama adımı 0,1..1000 mm olmalıdır."},
        SettingsCase{"TimeZero", [](TNestSettings& s) { s.TimeLimitSeconds = 0.5; }, "Süre 1..3600 saniye olmalıdır."},
        SettingsCase{"ToleranceAtLimit", [](TNestSettings& s) { s.FlattenTolerance = 0.25; }, ""},
        SettingsCase{"ToleranceTooBig", [](TNestSettings& s) { s.FlattenTolerance = 0.26; },
                     "Eğri toleransı 0,01..0,25 mm olmalıdır."}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RegionHelpers, TransformBoundsAndEnvelope) {
  const TPolygonRegion bar = BuildRegion({Box(12, 4)});
  const TBoundsD turned = RegionBounds(TransformRegion(bar, 90, {0, 0}));
  // A quarter turn maps (x, y) to (-y, x), so the bar's 0..12 by 0..4 becomes -4..0 by 0..12.
  EXPECT_NEAR(turned.MinX, -4, 1e-12);
  EXPECT_NEAR(turned.MaxX, 0, 1e-12);
  EXPECT_NEAR(turned.MaxY, 12, 1e-12);
  // The turn comes first and the shift second: -4 + 5 = 1 and 12 + 1 = 13. Shifting first would
  // give other bounds.
  const TBoundsD moved = RegionBounds(TransformRegion(bar, 90, {5, 1}));
  EXPECT_NEAR(moved.MinX, 1, 1e-12);
  EXPECT_NEAR(moved.MaxY, 13, 1e-12);
  EXPECT_FALSE(RegionBounds(TPolygonRegion{}).Valid);

  // Three nested boxes: material, a hole in it, and an island in the hole. The net area is 100 -
  // 36 + 4 = 68, so an envelope area of 100 proves that hole and island are both gone.
  const TPolygonRegion frame = BuildRegion({Box(10, 10), Box(6, 6, 2, 2), Box(2, 2, 4, 4)});
  const TPolygonRegion solid = SolidEnvelope(frame);
  ASSERT_EQ(solid.Contours.size(), 1u);
  EXPECT_DOUBLE_EQ(RegionArea(solid), 100);
  // Separate outer contours are kept apart; the envelope fills holes but does not bridge the gap
  // between two boxes.
  EXPECT_EQ(SolidEnvelope(BuildRegion({Box(2, 2), Box(2, 2, 5, 0)})).Contours.size(), 2u);
  EXPECT_TRUE(SolidEnvelope(TPolygonRegion{}).Contours.empty());
  // Metadata travels with a transform.
  const TPolygonRegion moved_frame = TransformRegion(frame, 33, {3, 4});
  EXPECT_TRUE(moved_frame.Contours[1].IsHole);
  EXPECT_EQ(moved_frame.Contours[2].Depth, 2);
}

}  // namespace
}  // namespace lumar
