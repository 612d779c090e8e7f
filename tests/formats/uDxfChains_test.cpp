// How pieces of a drawing become closed loops where CAD drawings are not tidy: pieces without
// length, leads drawn off an outline, block references beside a drawing's own lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dxf/uDxfRead.h"
#include "formats/uDxfFixture.h"

namespace lumar::formats {
namespace {

// A 10 mm square of four lines at (X, Y), its sides drawn in order.
TDxf& Square(TDxf& Dxf, const std::string& Layer, double X, double Y) {
  return Dxf.Line(Layer, X, Y, X + 10, Y)
      .Line(Layer, X + 10, Y, X + 10, Y + 10)
      .Line(Layer, X + 10, Y + 10, X, Y + 10)
      .Line(Layer, X, Y + 10, X, Y);
}

TEST(DxfChains, PiecesWithoutLengthAreListedAndLeftOut) {
  // An arc of radius 0 and a line from a point to itself, both at a corner of the square, and
  // a circle of radius 0 alone.
  TDxf dxf;
  dxf.Section("ENTITIES").Arc("0", 0, 0, 0, 0, 0).Line("0", 10, 0, 10, 0);
  Square(dxf, "0", 0, 0).Circle("0", 50, 50, 0).End();
  const TDxfDrawing drawing = ReadDxf(dxf.Text());
  ASSERT_EQ(drawing.Loops.size(), 1u);
  EXPECT_EQ(drawing.Loops[0].Entities, (std::vector<std::int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(drawing.LeftOut, (std::vector<std::string>{"ARC #1, katman 0 (uzunluğu yok)", "LINE #2, katman 0 (uzunluğu yok)",
                                                       "CIRCLE #7, katman 0 (uzunluğu yok)"}));
}

TEST(DxfChains, LeadsOffAnOutlineDoNotHideIt) {
  // Leads from the middle of two sides, drawn first, and a chain of two leads off a corner:
  // a walk that started along one would end at the lead's free end.
  for (const bool leads_first : {true, false}) {
    TDxf dxf;
    dxf.Section("ENTITIES");
    const auto leads = [&] {
      dxf.Line("0", 10, 5, 15, 5).Line("0", -5, 5, 0, 5).Line("0", 10, 10, 12, 12).Line("0", 12, 12, 14, 12);
    };
    if (leads_first) leads();
    // The square with its left and right sides split where the leads meet them.
    dxf.Line("0", 0, 0, 10, 0).Line("0", 10, 0, 10, 5).Line("0", 10, 5, 10, 10).Line("0", 10, 10, 0, 10);
    dxf.Line("0", 0, 10, 0, 5).Line("0", 0, 5, 0, 0);
    if (!leads_first) leads();
    const TDxfDrawing drawing = ReadDxf(dxf.End().Text());
    ASSERT_EQ(drawing.Loops.size(), 1u) << leads_first;
    EXPECT_EQ(drawing.Loops[0].Entities.size(), 6u);
    EXPECT_EQ(drawing.LeftOut.size(), 3u) << leads_first;  // the two side leads, the corner's chain
  }
}

TEST(DxfChains, ABlockReferenceJoinsOnlyItsOwnPieces) {
  // The block draws the square's left side; the drawing's own lines draw all four sides. The
  // block's line would close the drawing's three other sides, leaving the fourth out.
  TDxf dxf;
  dxf.Section("BLOCKS").Block("SIDE", 0, 0).Line("0", 0, 10, 0, 0).EndBlock().End();
  dxf.Section("ENTITIES").Insert("0", "SIDE", 0, 0, 1, 0);
  Square(dxf, "0", 0, 0).End();
  const TDxfDrawing drawing = ReadDxf(dxf.Text());
  ASSERT_EQ(drawing.Loops.size(), 1u);
  EXPECT_EQ(drawing.Loops[0].Entities, (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(drawing.LeftOut, (std::vector<std::string>{"açık zincir, katman 0: 1 öğe, uçlar birleşmiyor"}));
}

}  // namespace
}  // namespace lumar::formats
