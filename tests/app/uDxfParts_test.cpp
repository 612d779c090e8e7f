// Drawings as CAD programs draw them, read into parts as the SVG reader reads the same flaws:
// an outline crossing or touching itself is the area it fills, a loop enclosing no area is a
// line of the part whose outline holds it (kept by its band) and is left out where none does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/dxf/uDxfDocument.h"
#include "formats/uDxfFixture.h"
#include "geometry/uPolygon.h"
#include "hostsim/uSimulatedIllustrator.h"
#include "illustrator/uIllustratorDocument.h"
#include "nesting/uNestModels.h"

namespace lumar {
namespace {

using formats::TDxf;

struct TRead {
  std::vector<TNestPart> Parts;
  std::vector<std::string> Skipped;
};

TRead Read(const std::string& Text) {
  auto app = std::make_shared<hostsim::TSimulatedIllustrator>();
  const auto source = formats::OpenDxfText(*app, Text, "");
  TIllustratorDocument document(app);
  std::string name;
  return {document.ReadSelection(0.1, {}, name), formats::DxfSkippedItems(*source)};
}

TDxf& Square(TDxf& Dxf, double X, double Y, double Side) {
  return Dxf.Polyline("0", {{{X, Y, 0}, {X + Side, Y, 0}, {X + Side, Y + Side, 0}, {X, Y + Side, 0}}}, true);
}

constexpr char kFilled[] = "kendini kesen veya kendine değen kontur, doldurduğu alana çevrildi.";
constexpr char kLine[] = "alan kaplamayan kontur alana katılmadı, çizgisi korundu.";

TEST(DxfParts, AnOutlineCrossingItselfIsTheAreaItFills) {
  // A bow tie in one closed polyline, beside a square.
  TDxf dxf;
  dxf.Section("ENTITIES").Polyline("0", {{{0, 0, 0}, {20, 10, 0}, {20, 0, 0}, {0, 10, 0}}}, true);
  Square(dxf, 40, 0, 10).End();
  const TRead read = Read(dxf.Text());
  ASSERT_EQ(read.Parts.size(), 2u);
  EXPECT_EQ(read.Parts[0].Correction, kFilled);
  EXPECT_NEAR(RegionArea(read.Parts[0].Geometry), 100, 0.5);  // two triangles of 50
  EXPECT_EQ(read.Parts[1].Correction, "");
}

TEST(DxfParts, AChainDrawnThereAndBackIsALineOfThePartHoldingIt) {
  // From inside the square out past its right side and back: no area, but cut with the part.
  TDxf dxf;
  dxf.Section("ENTITIES");
  Square(dxf, 0, 0, 10).Line("0", 5, 5, 15, 5).Line("0", 15, 5, 5, 5).End();
  const TRead read = Read(dxf.Text());
  ASSERT_EQ(read.Parts.size(), 1u);
  EXPECT_EQ(read.Parts[0].Correction, kLine);
  EXPECT_TRUE(read.Skipped.empty());
  const TBoundsD bounds = RegionBounds(read.Parts[0].Geometry);
  EXPECT_NEAR(bounds.MaxX - bounds.MinX, 15, 0.01);  // the band reaches the line's end
}

TEST(DxfParts, AChainWithoutAreaOutsideEveryOutlineIsLeftOut) {
  TDxf dxf;
  dxf.Section("ENTITIES");
  Square(dxf, 0, 0, 10).Line("0", 20, 0, 30, 0).Line("0", 30, 0, 20, 0).End();
  const TRead read = Read(dxf.Text());
  ASSERT_EQ(read.Parts.size(), 1u);
  EXPECT_EQ(read.Parts[0].Correction, "");
  EXPECT_EQ(read.Skipped, (std::vector<std::string>{"zincir (2 öğe), katman 0 (alan kaplamıyor)"}));
}

TEST(DxfParts, AnOutlineWithEveryCornerOnAnotherIsItsHole) {
  // A triangle drawn into three corners of a 10 x 5 rectangle: a cut-out, not a second part.
  TDxf dxf;
  dxf.Section("ENTITIES")
      .Polyline("0", {{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}}, true)
      .Polyline("0", {{{10, 0, 0}, {10, 5, 0}, {0, 0, 0}}}, true)
      .End();
  const TRead read = Read(dxf.Text());
  ASSERT_EQ(read.Parts.size(), 1u);
  EXPECT_NEAR(RegionArea(read.Parts[0].Geometry), 25, 0.01);
}

TEST(DxfParts, ADrawingOfChainsWithoutAreaHasNoClosedShape) {
  TDxf dxf;
  dxf.Section("ENTITIES").Line("0", 20, 0, 30, 0).Line("0", 30, 0, 20, 0).End();
  auto app = std::make_shared<hostsim::TSimulatedIllustrator>();
  try {
    formats::OpenDxfText(*app, dxf.Text(), "");
    FAIL() << "opened";
  } catch (const formats::EDxfError& error) {
    EXPECT_STREQ(error.what(), "DXF dosyasında kapalı şekil yok.");
  }
}

}  // namespace
}  // namespace lumar
