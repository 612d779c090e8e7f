/*
 * Feeds ReadDxf drawings with unusual counts, sizes or nesting and checks either the exact refusal
 * or the loops that come out. The texts start as lists of code and value pairs, so a test can
 * leave out, repeat or reorder groups. Groups turns such a list into lines, InEntities wraps it in
 * sections, and Chain builds nested blocks on top of both. Many expected messages name a line, so
 * a group added before the refused one changes them.
 */
#include "formats/dxf/uDxfGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "formats/dxf/uDxfCurves.h"
#include "formats/dxf/uDxfRead.h"
#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"
#include "formats/uDxfFixture.h"

namespace lumar::formats {
namespace {

using TPairs = std::vector<std::pair<int, std::string>>;

std::string Groups(const TPairs& Pairs) {
  std::string text;
  for (const auto& [code, value] : Pairs) text += std::to_string(code) + "\n" + value + "\n";
  return text;
}

// A file whose ENTITIES section holds Entities: their k-th group's value is on line 2 k + 6.
std::string InEntities(const TPairs& Entities, const TPairs& Blocks = {}) {
  std::string text;
  if (!Blocks.empty()) text += Groups({{0, "SECTION"}, {2, "BLOCKS"}}) + Groups(Blocks) + Groups({{0, "ENDSEC"}});
  return text + Groups({{0, "SECTION"}, {2, "ENTITIES"}}) + Groups(Entities) + Groups({{0, "ENDSEC"}, {0, "EOF"}});
}

// Tests edit this list by index: 1 is the layer and 2 the vertex count, so the order of the first
// groups must stay. The closed flag in group 70 joins the last corner to the first.
TPairs Square(double X) {
  const std::string x0 = std::to_string(X), x1 = std::to_string(X + 10);
  return {{0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "1"}, {10, x0}, {20, "0"}, {10, x1},
          {20, "0"},         {10, x1}, {20, "10"}, {10, x0}, {20, "10"}};
}

TPairs Join(std::vector<TPairs> Parts) {
  TPairs all;
  for (const TPairs& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TBoundsD Bounds(const TDxfLoop& Loop) { return PolygonBounds(FlattenClosedCurve(Loop.Segments, 0.001)); }

TEST(DxfGuard, CountsAndRangesDxflibCannotTakeAreRefusedNamingTheEntity) {
  struct TCase {
    const char* Label;
    std::string Text;
    std::string Message;
  };
  const std::string limit = std::to_string(kMaxDxfSplinePoints);
  // The declared count is one above the limit and the loop, running to the limit inclusive, writes
  // exactly that many points. Count and points agree, so the limit is the only reason left for the
  // refusal.
  TPairs long_spline{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "1"}, {72, "0"}, {73, std::to_string(kMaxDxfSplinePoints + 1)}};
  for (std::size_t i = 0; i <= kMaxDxfSplinePoints; ++i) long_spline.insert(long_spline.end(), {{10, "0"}, {20, "0"}});
  // A weighted curve has a lower limit of its own: the segments allowed in all, divided by the
  // samples taken per span.
  const std::size_t rational_limit = kMaxDxfSegments / kRationalSamplesPerSpan;
  TPairs rational{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "1"}, {72, "0"}, {73, std::to_string(rational_limit + 1)}};
  // The weights alternate between 2 and 1, because equal weights would cancel out and leave an
  // ordinary spline.
  for (std::size_t i = 0; i <= rational_limit; ++i)
    rational.insert(rational.end(), {{41, i % 2 ? "1" : "2"}, {10, "0"}, {20, "0"}});
  // One entity more than the limit, so the message names the last POINT, numbered from 1.
  TPairs many;
  for (std::size_t i = 0; i <= kMaxDxfItems; ++i) many.insert(many.end(), {{0, "POINT"}, {8, "0"}});
  // Each message is compared whole. A count is held against the points that follow it:
  // LeaderOverflow announces 1431655766 vertices and brings 2. The integers sit just outside 32
  // bits: 2147483648 is 2^31, one above the largest signed value, and 4294967297 would become 1 if
  // cut to 32 bits. A header has no entity to name, so that message gives only the line. The
  // overlong layer name is itself shortened to 40 characters in the message.
  const TCase cases[] = {
      {"LwPolylineOverflow",
       InEntities({{0, "LWPOLYLINE"}, {5, "2A"}, {8, "P"}, {90, "1073741825"}, {70, "1"}, {10, "0"}, {20, "0"},
                   {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "0"}, {20, "1"}}),
       "DXF öğesi LWPOLYLINE #1 (tanıtıcı 2A, katman P) okunmuyor: köşe sayısı satır 12 (grup 90) \"1073741825\" "
       "ama ardından 4 köşe geliyor."},
      {"SplineFitOverflow",
       InEntities({{0, "SPLINE"}, {5, "B"}, {8, "0"}, {70, "8"}, {71, "3"}, {74, "1431655766"}, {11, "0"}, {21, "0"},
                   {11, "5"}, {21, "5"}}),
       "DXF öğesi SPLINE #1 (tanıtıcı B, katman 0) okunmuyor: uydurma noktası sayısı satır 16 (grup 74) "
       "\"1431655766\" ama ardından 2 uydurma noktası geliyor."},
      {"LeaderOverflow",
       InEntities({{0, "LEADER"}, {8, "0"}, {76, "1431655766"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"}}),
       "DXF öğesi LEADER #1 (katman 0) okunmuyor: köşe sayısı satır 10 (grup 76) \"1431655766\" ama ardından 2 "
       "köşe geliyor."},
      {"CountAfterItsPoints", InEntities({{0, "LWPOLYLINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {90, "1"}}),
       "DXF öğesi LWPOLYLINE #1 (katman 0) okunmuyor: köşe sayısı (grup 90) noktalardan sonra verilmiş."},
      {"CountTwice", InEntities({{0, "SPLINE"}, {8, "0"}, {72, "0"}, {72, "0"}}),
       "DXF öğesi SPLINE #1 (katman 0) okunmuyor: düğüm sayısı (grup 72) birden çok kez verilmiş."},
      {"IntegerBeyond32Bits", InEntities({{0, "INSERT"}, {8, "0"}, {2, "B"}, {70, "4294967297"}}),
       "DXF öğesi INSERT #1 (katman 0) okunmuyor: satır 12 (grup 70) \"4294967297\" 32 bitlik bir tam sayı değil."},
      {"LineTooLong", InEntities({{0, "CIRCLE"}, {8, std::string(1100, 'L')}, {10, "0"}, {20, "0"}, {40, "1"}}),
       "DXF öğesi CIRCLE #1 (katman " + std::string(40, 'L') + "…) okunmuyor: satır 8 1023 karakterden uzun."},
      {"EllipseParameter",
       InEntities({{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}, {40, "0.5"}, {41, "1e17"},
                   {42, "0"}}),
       "DXF öğesi ELLIPSE #1 (katman 0) okunmuyor: satır 20 (grup 41) \"1e17\" açısı çok büyük; en fazla ±1000000 "
       "derece okunur."},
      {"ArcAngle", InEntities({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "-1e300"}}),
       "DXF öğesi ARC #1 (katman 0) okunmuyor: satır 18 (grup 51) \"-1e300\" açısı çok büyük; en fazla ±1000000 "
       "derece okunur."},
      {"InABlock",
       InEntities({}, {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {0, "LWPOLYLINE"}, {5, "C1"}, {8, "0"}, {90, "7"}, {10, "0"},
                       {20, "0"}, {0, "ENDBLK"}}),
       "DXF öğesi LWPOLYLINE (blok B, tanıtıcı C1, katman 0) okunmuyor: köşe sayısı satır 18 (grup 90) \"7\" ama "
       "ardından 1 köşe geliyor."},
      {"InTheHeader", Groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "2147483648"}, {0, "ENDSEC"}, {0, "EOF"}}),
       "DXF dosyası okunmuyor: satır 8 (grup 70) \"2147483648\" 32 bitlik bir tam sayı değil."},
      {"SplineOfTooManyPoints", InEntities(long_spline),
       "DXF öğesi SPLINE #1 (katman 0) okunmuyor: " + std::to_string(kMaxDxfSplinePoints + 1) +
           " kontrol noktası var; bir eğride en fazla " + limit + " okunur."},
      {"RationalSplineOfTooManyPoints", InEntities(rational),
       "DXF öğesi SPLINE #1 (katman 0) okunmuyor: " + std::to_string(rational_limit + 1) +
           " kontrol noktası var; ağırlıklı bir eğride en fazla " + std::to_string(rational_limit) + " okunur."},
      {"EndBeforeTheEnd", InEntities({{0, "EOF"}, {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}}),
       "DXF dosyası bozuk: satır 6 dosya sonu (EOF), ama ardından veri var."},
      {"TooManyEntities", InEntities(many),
       "DXF öğesi POINT #" + std::to_string(kMaxDxfItems + 1) + " (katman 0) okunmuyor: çizimde en fazla " +
           std::to_string(kMaxDxfItems) + " öğe okunur."},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorOf(c.Text), c.Message) << c.Label;
}

std::string BlockName(int Level) {
  std::string name = "B";
  name += std::to_string(Level);
  return name;
}

// Block Bk inserts Bk-1 Width times; B0 holds a square. Model space: a circle, then an insert of
// the top block.
std::string Chain(int Depth, int Width) {
  // Depth counts the blocks, B0 included, so the top one is B(Depth - 1) and the chain holds
  // Width^(Depth - 1) squares. Depth must be at least 1, or the top insert would name a block that
  // is not there.
  TPairs blocks = Join({{{0, "BLOCK"}, {8, "0"}, {2, "B0"}}, Square(0), {{0, "ENDBLK"}}});
  for (int level = 1; level < Depth; ++level) {
    blocks.insert(blocks.end(), {{0, "BLOCK"}, {8, "0"}, {2, BlockName(level)}});
    // Copies stand 20 apart, which separates squares 10 wide within one level only. Two levels of
    // width 2 give offsets 0, 20, 20 and 40, so some squares coincide; they still count one by
    // one.
    for (int i = 0; i < Width; ++i)
      blocks.insert(blocks.end(), {{0, "INSERT"}, {8, "0"}, {2, BlockName(level - 1)}, {10, std::to_string(20 * i)}});
    blocks.push_back({0, "ENDBLK"});
  }
  // The circle comes first, so the insert is entity 2 in the messages and the circle adds one to
  // the totals.
  return InEntities({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {0, "INSERT"}, {5, "1F"}, {8, "0"},
                     {2, BlockName(Depth - 1)}},
                    blocks);
}

TEST(DxfGuard, ChainsOfBlocksAreMeasuredBeforeTheyAreExpanded) {
  // A chain only deep reads up to the limit, and beyond it is refused as deep, not as a loop.
  EXPECT_EQ(ReadDxf(Chain(kMaxDxfBlockDepth, 1)).Loops.size(), 2u);
  // One level more is refused although it would expand to a single square: depth is limited apart
  // from size.
  EXPECT_EQ(ErrorOf(Chain(kMaxDxfBlockDepth + 1, 1)),
            "DXF öğesi INSERT #2 (tanıtıcı 1F, katman 0) okunmuyor: bloklar " + std::to_string(kMaxDxfBlockDepth) +
                " düzeyden derin iç içe ekleniyor; en fazla " + std::to_string(kMaxDxfBlockDepth) + " düzey okunur.");
  // 25 levels each inserting the next twice: 2^24 squares, counted, not built.
  EXPECT_EQ(ErrorOf(Chain(25, 2)),
            "DXF öğesi INSERT #2 (tanıtıcı 1F, katman 0) okunmuyor: çizim bu öğeyle 16777217 öğeye çıkıyor (blok "
            "eklemeleri açılmış); en fazla 20000 öğe okunur.");
  // Ten levels of width 2 give 2^9 = 512 squares and the circle makes 513, so repeated inserts of
  // one block are really expanded when the total is small enough.
  EXPECT_EQ(ReadDxf(Chain(10, 2)).Loops.size(), 1u + 512u);
}

TEST(DxfGuard, DxflibIsGivenTheCountsAnEntityLeavesOut) {
  // Without its count an entity would get the points of the one before it from dxflib.
  const TPairs spline{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "1"}, {72, "4"}, {73, "2"}, {74, "0"},
                      {40, "0"},     {40, "0"}, {40, "1"}, {40, "1"}, {10, "500"}, {20, "0"}, {10, "600"}, {20, "0"}};
  // Groups 72, 73 and 74 are all missing here, while the spline before it declared 4 knots and 2
  // control points. The last fit point repeats the first, so the curve closes.
  const TPairs fit_only{{0, "SPLINE"}, {8, "0"}, {70, "9"}, {71, "3"}, {11, "0"}, {21, "0"}, {11, "10"},
                        {21, "0"},     {11, "10"}, {21, "10"}, {11, "0"}, {21, "10"}, {11, "0"}, {21, "0"}};
  TPairs bare = Square(100);
  bare.erase(bare.begin() + 2);  // no group 90
  const TDxfDrawing d = ReadDxf(InEntities(Join({Square(0), spline, fit_only, bare})));
  // Four entities give three loops: the spline from 500 to 600 is an open line and closes nothing.
  ASSERT_EQ(d.Loops.size(), 3u);
  // The fit points' curve (swinging a little beyond them), not the line from 500 to 600 before it.
  EXPECT_GE(Bounds(d.Loops[1]).MaxX, 10);
  EXPECT_LT(Bounds(d.Loops[1]).MaxX, 15);
  // The polyline before this one is the square from 0 to 10, so a minimum of 0 would show that its
  // points had been carried over.
  EXPECT_NEAR(Bounds(d.Loops[2]).MinX, 100, 1e-9);
  EXPECT_NEAR(Bounds(d.Loops[2]).MaxX, 110, 1e-9);
}

TEST(DxfGuard, AVertexOutsideAPolylineIsAnEntityOfItsOwn) {
  // Neither a point of the polyline before it nor a part of its entity.
  const TDxfDrawing d = ReadDxf(InEntities(Join({Square(0), {{0, "VERTEX"}, {8, "0"}, {10, "50"}, {20, "50"}}})));
  ASSERT_EQ(d.Loops.size(), 1u);
  // Had the vertex at (50, 50) been added to the square, the maximum would be 50.
  EXPECT_NEAR(Bounds(d.Loops[0]).MaxX, 10, 1e-9);
  EXPECT_EQ(d.EntityCount, 2);
  EXPECT_EQ(d.Loops[0].Entities, std::vector<std::int32_t>{0});
}

TEST(DxfGuard, CommentsAndLongLinesUpToDxflibsBufferAreRead) {
  // 1023 characters is the longest value read; the LineTooLong case refuses 1100. The comment of
  // 5000 shows that group 999 is not held to this length.
  const std::string name(1023, 'N');
  TPairs square = Square(0);
  // The name goes into the square's layer group, and comes back from the loop uncut.
  square[1].second = name;
  const std::string text = Groups({{999, "dxflib"}, {999, std::string(5000, 'c')}}) +
                           InEntities(Join({{{999, "dxflib"}}, square}));
  const TDxfDrawing d = ReadDxf(text);
  ASSERT_EQ(d.Loops.size(), 1u);
  EXPECT_EQ(d.Loops[0].Layer, name);
}

}  // namespace
}  // namespace lumar::formats
