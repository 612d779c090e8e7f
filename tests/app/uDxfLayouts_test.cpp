// The example DXF drawings and their SVG equivalents (examples/dxf, written from the same
// parts) nest to the same layout: every DXF entity kind reaches the engine as the same
// outline an SVG path gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/uExampleFiles.h"
#include "formats/dxf/uDxfDocument.h"
#include "geometry/uPolygon.h"
#include "hostsim/uSimulatedIllustrator.h"
#include "formats/svg/uSvgImport.h"
#include "illustrator/uIllustratorDocument.h"
#include "nesting/uNestEngine.h"

namespace lumar {
namespace {

using testing::kExamples;

// Each placed shape's box and turn, in a fixed order, so that equal parts may swap places.
std::vector<std::array<double, 5>> Placed(const TNestResult& Layout) {
  std::vector<std::array<double, 5>> placed;
  for (const TNestPlacement& p : Layout.Placements) {
    const TBoundsD b = RegionBounds(p.Geometry);
    placed.push_back({b.MinX, b.MinY, b.MaxX, b.MaxY, p.Angle});
  }
  std::sort(placed.begin(), placed.end());
  return placed;
}

TNestResult Nest(const std::shared_ptr<hostsim::TSimulatedIllustrator>& App, const TNestSettings& Settings) {
  TIllustratorDocument document(App);
  std::string name;
  const std::vector<TNestPart> parts = document.ReadSelection(Settings.FlattenTolerance, {}, name);
  return CalculateNest(parts, Settings, {}, {}, {});
}

class DxfLayouts : public ::testing::TestWithParam<const char*> {};

TEST_P(DxfLayouts, AreTheLayoutsOfTheirSvgEquivalents) {
  TNestSettings settings = DefaultNestSettings();
  settings.SheetWidth = 400;
  settings.SheetHeight = 300;
  settings.Clearance = 3;
  settings.BorderGap = 5;
  settings.TimeLimitSeconds = 5;
  const std::string name = GetParam();

  auto dxf_app = std::make_shared<hostsim::TSimulatedIllustrator>();
  formats::OpenDxfFile(*dxf_app, (kExamples / "dxf" / (name + ".dxf")).string());
  const TNestResult from_dxf = Nest(dxf_app, settings);
  auto svg_app = std::make_shared<hostsim::TSimulatedIllustrator>();
  formats::OpenSvgFile(*svg_app, (kExamples / "dxf" / (name + ".svg")).string());
  const TNestResult from_svg = Nest(svg_app, settings);

  ASSERT_FALSE(from_dxf.Placements.empty());
  EXPECT_TRUE(from_dxf.Unplaced.empty());
  const auto a = Placed(from_dxf), b = Placed(from_svg);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(a[i][k], b[i][k], 1e-3) << name << " placement " << i << " value " << k;
}

INSTANTIATE_TEST_SUITE_P(Examples, DxfLayouts, ::testing::Values("gaskets", "brackets", "splines", "blocks", "inch"));

}  // namespace
}  // namespace lumar
