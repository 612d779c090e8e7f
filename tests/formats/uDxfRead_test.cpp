/*
 * Reads whole drawings through ReadDxf and checks the loops, layers, units and list of left-out
 * entities against figures worked out by hand. Most drawings come from the fixture's builder; the
 * loops' curves are flattened to polygons so that area and bounds can be compared. Two kinds of
 * failure are kept apart: an entity that cannot be used is listed in LeftOut and the rest is still
 * read, while a broken or out-of-range file is refused as a whole with one message. The number
 * parser and the entity spans are also tested directly.
 */
#include "formats/dxf/uDxfRead.h"
#include "formats/dxf/uDxfText.h"
#include "formats/dxf/uDxfNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>

#include "formats/uDxfFixture.h"
#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"

namespace lumar::formats {
namespace {

TPolygonD Outline(const TDxfLoop& Loop) { return FlattenClosedCurve(Loop.Segments, 0.001); }
// The signed area depends on the direction of the loop; the absolute value lets the tests ignore
// which way a loop was joined.
double Area(const TDxfLoop& Loop) { return std::fabs(SignedPolygonArea(Outline(Loop))); }
TBoundsD Bounds(const TDxfLoop& Loop) { return PolygonBounds(Outline(Loop)); }

TEST(DxfRead, UnitsComeFromTheHeader) {
  struct TCase {
    int Code;  // -1: no header
    double MillimetresPerUnit;
    bool Assumed;
  };
  // Code 0 is a header that names no unit, and it is treated like a missing header: millimetres,
  // marked as assumed.
  for (const TCase c : {TCase{-1, 1, true}, TCase{0, 1, true}, TCase{4, 1, false}, TCase{1, 25.4, false},
                        TCase{2, 304.8, false}, TCase{5, 10, false}, TCase{6, 1000, false}}) {
    TDxf dxf;
    if (c.Code >= 0) dxf.Units(c.Code);
    dxf.Section("ENTITIES").Circle("0", 0, 0, 1).End();
    const TDxfDrawing d = ReadDxf(dxf.Text());
    EXPECT_EQ(d.MillimetresPerUnit, c.MillimetresPerUnit) << c.Code;
    EXPECT_EQ(d.UnitsAssumed, c.Assumed) << c.Code;
    ASSERT_EQ(d.Loops.size(), 1u);
    // The circle has radius 1 in drawing units, so its right edge is the factor itself, which
    // shows that the coordinates were converted and not just the factor reported. The tolerance
    // grows with the factor.
    EXPECT_NEAR(Bounds(d.Loops[0]).MaxX, c.MillimetresPerUnit, 1e-9 * c.MillimetresPerUnit);
  }
  // A unit code outside the supported ones stops the reading; it does not fall back to
  // millimetres.
  EXPECT_EQ(ErrorOf(TDxf().Units(3).Section("ENTITIES").Circle("0", 0, 0, 1).End().Text()),
            "DXF birimi desteklenmiyor ($INSUNITS = 3).");
}

TEST(DxfRead, PolylinesKeepTheirBulges) {
  // A 20 x 10 rectangle whose right side is a half circle bulging outwards.
  const TDxfDrawing d = ReadDxf(TDxf()
                                    .Section("ENTITIES")
                                    .Polyline("Parts", {{{0, 0, 0}, {20, 0, 1}, {20, 10, 0}, {0, 10, 0}}}, true)
                                    .Polyline("Parts", {{{50, 0, 0}, {60, 0, 0}, {60, 5, 0}}}, false)
                                    .End()
                                    .Text());
  // The second polyline is not flagged closed and its ends at (50, 0) and (60, 5) are apart, so it
  // gives no loop.
  ASSERT_EQ(d.Loops.size(), 1u);
  EXPECT_EQ(d.Loops[0].Layer, "Parts");
  EXPECT_EQ(d.Loops[0].Entities, (std::vector<std::int32_t>{0}));
  // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. The side from
  // (20, 0) to (20, 10) becomes a half circle of radius 5: the area is 200 + 39.27 and the right
  // edge is at 20 + 5 = 25.
  EXPECT_NEAR(Area(d.Loops[0]), 200 + std::numbers::pi * 25 / 2, 0.01);
  EXPECT_NEAR(Bounds(d.Loops[0]).MaxX, 25, 1e-3);
  ASSERT_EQ(d.LeftOut.size(), 1u);
  EXPECT_EQ(d.LeftOut[0], "açık zincir, katman Parts: 1 öğe, uçlar birleşmiyor");
}

TEST(DxfRead, LinesAndArcsJoinIntoLoopsWithinTheTolerance) {
  // A slot: two lines and two half circles, drawn out of order, one line reversed, with ends
  // 0.004 apart; and on another layer a square of four lines.
  TDxf dxf;
  dxf.Section("ENTITIES")
      .Arc("Cut", 40, 10, 10, 270, 90)
      .Line("Cut", 10, 20.004, 40, 20)
      .Line("Frame", 100, 0, 110, 0)
      .Line("Cut", 40, 0, 10, 0)
      .Line("Frame", 110, 0, 110, 10)
      .Arc("Cut", 10, 10, 10, 90, 270)
      .Line("Frame", 110, 10, 100, 10)
      .Line("Frame", 100, 10, 100, 0)
      .End();
  // The default tolerance bridges the only gap, between the line's end at (10, 20.004) and the
  // arc's end at (10, 20). Loops come in the order of their first entity, so the slot is first
  // although its pieces are mixed with the frame's.
  const TDxfDrawing joined = ReadDxf(dxf.Text());
  ASSERT_EQ(joined.Loops.size(), 2u);
  EXPECT_TRUE(joined.LeftOut.empty());
  EXPECT_EQ(joined.Loops[0].Layer, "Cut");
  EXPECT_EQ(joined.Loops[0].Entities.size(), 4u);
  // The middle is 30 x 20 = 600 and the two half circles of radius 10 make one full circle. The
  // margin of 0.2 covers the shifted corner and the flattening.
  EXPECT_NEAR(Area(joined.Loops[0]), 600 + std::numbers::pi * 100, 0.2);
  EXPECT_NEAR(Area(joined.Loops[1]), 100, 1e-9);
  // Every loop closes exactly.
  for (const TDxfLoop& loop : joined.Loops) {
    // Compared without a margin: ends that were only near each other must have been brought to the
    // same point.
    EXPECT_EQ(loop.Segments.back().P3.X, loop.Segments.front().P0.X);
    EXPECT_EQ(loop.Segments.back().P3.Y, loop.Segments.front().P0.Y);
  }

  // With 0.001 the 0.004 gap stays open, so the slot's four pieces still form one chain but no
  // loop. The frame's ends coincide, so it is not affected.
  const TDxfDrawing strict = ReadDxf(dxf.Text(), TDxfReadOptions{0.001});
  ASSERT_EQ(strict.Loops.size(), 1u);
  EXPECT_EQ(strict.Loops[0].Layer, "Frame");
  EXPECT_EQ(strict.LeftOut, (std::vector<std::string>{"açık zincir, katman Cut: 4 öğe, uçlar birleşmiyor"}));
}

TEST(DxfRead, InsertsExpandTheirBlocksNestedAndTransformed) {
  // Block SQUARE: a 10 x 10 square with its base at (5, 5) on layer 0 (takes the insert's
  // layer). Block PAIR: two SQUAREs. Model: PAIR at (100, 0) turned 90 degrees, scaled 2.
  const std::string text = TDxf()
                               .Section("BLOCKS")
                               .Block("SQUARE", 5, 5)
                               .Polyline("0", {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}, true)
                               .EndBlock()
                               .Block("PAIR", 0, 0)
                               .Insert("0", "SQUARE", 5, 5, 1, 0)
                               .Insert("Own", "square", 25, 5, 1, 0)
                               .EndBlock()
                               .End()
                               .Section("ENTITIES")
                               .Circle("0", 0, 0, 1)
                               .Insert("Parts", "PAIR", 100, 0, 2, 90)
                               .End()
                               .Text();
  const TDxfDrawing d = ReadDxf(text);
  ASSERT_EQ(d.Loops.size(), 3u);
  // Only the circle and the outer insert count; what a block brings in does not. Both squares
  // therefore carry the index of that one insert, 1.
  EXPECT_EQ(d.EntityCount, 2);
  const TDxfLoop& first = d.Loops[1];
  const TDxfLoop& second = d.Loops[2];
  // Layer 0 is passed down through both levels: the square and its insert are on 0, so the outer
  // insert's layer applies. For the second square the nearer insert names a layer, and that one
  // wins. Its block name is in lower case and is still found.
  EXPECT_EQ(first.Layer, "Parts");
  EXPECT_EQ(second.Layer, "Own");
  EXPECT_EQ(first.Entities, (std::vector<std::int32_t>{1}));
  // Doubling both axes multiplies the area of 100 by 4.
  EXPECT_NEAR(Area(first), 400, 1e-9);
  // (0..10, 0..10) turned a quarter and doubled: x from -20 to 0, y from 0 to 20, at (100, 0).
  const TBoundsD a = Bounds(first), b = Bounds(second);
  // The insert takes (x, y) to (100 - 2y, 2x). The base point (5, 5) cancels the inner insert's
  // position, so the first square starts at 0..10 and its y range of 0..10 becomes x from 100 down
  // to 80.
  EXPECT_NEAR(a.MinX, 80, 1e-9);
  EXPECT_NEAR(a.MaxY, 20, 1e-9);
  // The second square starts at x = 20, which becomes y = 40.
  EXPECT_NEAR(b.MinY, 40, 1e-9);  // the second square 20 further along x, now along y
  EXPECT_NEAR(b.MaxX, 100, 1e-9);
}

TEST(DxfRead, BadInsertsAreLeftOutOrRefused) {
  const std::string array = TDxf()
                                .Section("BLOCKS").Block("B", 0, 0).Circle("0", 0, 0, 1).EndBlock().End()
                                .Section("ENTITIES")
                                .Insert("0", "B", 0, 0, 1, 0).G(70, 3).G(71, 2)
                                .Insert("0", "MISSING", 0, 0, 1, 0)
                                .End()
                                .Text();
  // Groups 70 and 71 continue the first insert and make it an array of 3 by 2. It is left out
  // whole, not read as a single copy, and neither it nor the missing block stops the reading.
  const TDxfDrawing d = ReadDxf(array);
  EXPECT_TRUE(d.Loops.empty());
  ASSERT_EQ(d.LeftOut.size(), 2u);
  EXPECT_EQ(d.LeftOut[0], "INSERT #1, katman 0 (dizi eklemesi desteklenmiyor: B)");
  EXPECT_EQ(d.LeftOut[1], "INSERT #2, katman 0 (blok yok: MISSING)");

  const std::string loop = TDxf()
                               .Section("BLOCKS")
                               .Block("A", 0, 0).Insert("0", "B", 0, 0, 1, 0).EndBlock()
                               .Block("B", 0, 0).Insert("0", "A", 0, 0, 1, 0).EndBlock()
                               .End()
                               .Section("ENTITIES").Insert("0", "A", 0, 0, 1, 0).End()
                               .Text();
  // A inserts B and B inserts A, so the expansion would not end. This refuses the file, and the
  // message names the block where the circle was entered.
  EXPECT_EQ(ErrorOf(loop), "DXF bloğu kendini ekliyor: A.");
}

// A turn of 1e300 degrees loses its angle in the arithmetic (the reader's sine, the writer's
// fmod), and a block scaled by 0 or 1e7 is no part: such inserts are refused, in blocks too,
// naming their line. The bounds themselves are read.
TEST(DxfRead, InsertTurnsAndScalesOutsideTheirRangeAreRefused) {
  const auto drawing = [](int Code, const std::string& Value, bool InBlock) {
    TDxf d;
    d.Section("BLOCKS").Block("B", 0, 0).Circle("0", 0, 0, 1).EndBlock();
    // Here the group belongs to an insert inside block C, while the insert in model space stays
    // plain.
    if (InBlock) d.Block("C", 0, 0).G(0, "INSERT").G(8, "0").G(2, "B").G(Code, Value).EndBlock();
    d.End().Section("ENTITIES").G(0, "INSERT").G(8, "0").G(2, InBlock ? "C" : "B");
    if (!InBlock) d.G(Code, Value);
    return d.End().Text();
  };
  // The sign of a scale does not matter, since a negative one mirrors; its size must lie from 1e-9
  // to 1e6, both included. Group 43 scales along z: 0 is read there, but 1e7 is refused as for the
  // others.
  const struct {
    int Code;
    const char* Value;
    bool Read;
  } cases[] = {
      {50, "1e300", false}, {50, "-1000000.5", false}, {50, "1000000", true},  {50, "-1e6", true},
      {41, "0", false},     {42, "-1e-10", false},     {43, "1e7", false},     {41, "-1e-9", true},
      {42, "1e6", true},    {41, "-2", true},         {43, "0", true},
  };
  for (const bool in_block : {false, true}) {
    for (const auto& c : cases) {
      const std::string error = ErrorOf(drawing(c.Code, c.Value, in_block));
      const std::string label = std::to_string(c.Code) + " = " + c.Value + (in_block ? " in a block" : "");
      if (c.Read) {
        EXPECT_EQ(error, "") << label;
      } else {
        EXPECT_NE(error.find("DXF eklemesinin (INSERT)"), std::string::npos) << label << ": " << error;
        // Only parts of the message are checked, because the line number differs between the two
        // places.
        EXPECT_NE(error.find("(grup " + std::to_string(c.Code) + ") \"" + c.Value + "\""), std::string::npos)
            << label << ": " << error;
      }
    }
  }
  EXPECT_EQ(ErrorOf(drawing(50, "1e300", false)),
            "DXF eklemesinin (INSERT) dönüş açısı çok büyük: satır 50 (grup 50) \"1e300\"; en fazla ±1000000 "
            "derece okunur.");
  EXPECT_EQ(ErrorOf(drawing(41, "0", false)),
            "DXF eklemesinin (INSERT) ölçeği okunamaz: satır 50 (grup 41) \"0\"; ölçeğin mutlak değeri "
            "0.000000001 ile 1000000 arasında olmalı.");
}

TEST(DxfRead, LayersKeepTheirStateAndOtherEntitiesAreListed) {
  const TDxfDrawing d = ReadDxf(TDxf()
                                    .Section("TABLES")
                                    .G(0, "TABLE").G(2, "LAYER").G(70, 4)
                                    .Layer("Open", 0)
                                    .Layer("Frozen", 1)
                                    .Layer("Off", 0, -7)
                                    .Layer("Locked", 4)
                                    .G(0, "ENDTAB")
                                    .End()
                                    .Section("ENTITIES")
                                    .G(0, "TEXT").G(8, "Open").G(10, 0.0).G(20, 0.0).G(40, 2.0).G(1, "Etiket")
                                    .Circle("Open", 0, 0, 5)
                                    .G(0, "POINT").G(8, "Open").G(10, 1.0).G(20, 1.0)
                                    .End()
                                    .Text());
  // The 70 after the table's name belongs to the table, not to a layer, so four layers come out.
  ASSERT_EQ(d.Layers.size(), 4u);
  // A layer is hidden if flag 1 (frozen) is set or its colour is negative (switched off); flag 4
  // locks it without hiding it.
  const bool hidden[] = {false, true, true, false};
  const bool locked[] = {false, false, false, true};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d.Layers[i].Hidden, hidden[i]) << d.Layers[i].Name;
    EXPECT_EQ(d.Layers[i].Locked, locked[i]) << d.Layers[i].Name;
  }
  EXPECT_EQ(d.Loops.size(), 1u);
  // Indexes count from 0 and messages from 1: the circle is index 1, between TEXT #1 and POINT #3.
  EXPECT_EQ(d.Loops[0].Entities, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(d.LeftOut, (std::vector<std::string>{"TEXT #1, katman Open (metin)", "POINT #3, katman Open (nokta)"}));
}

TEST(DxfRead, EntitiesAreNumberedByTheirPlaceInTheFile) {
  // dxflib passes over MLINE; the circle after it is still the second entity, and an old
  // style POLYLINE with its vertices is one entity.
  const std::string text = TDxf()
                               .Section("ENTITIES")
                               .G(0, "MLINE").G(8, "0").G(10, 0.0).G(20, 0.0)
                               .Circle("0", 0, 0, 1)
                               .G(0, "POLYLINE").G(8, "0").G(66, 1).G(70, 1)
                               .G(0, "VERTEX").G(8, "0").G(10, 10.0).G(20, 0.0)
                               .G(0, "VERTEX").G(8, "0").G(10, 20.0).G(20, 0.0)
                               .G(0, "VERTEX").G(8, "0").G(10, 20.0).G(20, 10.0)
                               .G(0, "SEQEND").G(8, "0")
                               .Circle("0", 50, 0, 1)
                               .End()
                               .Text();
  // The spans are taken from the raw groups, so they also cover entity types that dxflib does not
  // report.
  const std::vector<TDxfEntitySpan> spans = EntitySpans(ReadDxfGroups(text));
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(spans[2].Type, "POLYLINE");
  // A span ends where the next one begins, so the POLYLINE's span takes in its three vertices and
  // the SEQEND.
  EXPECT_EQ(spans[2].End, spans[3].First);
  const TDxfDrawing d = ReadDxf(text);
  EXPECT_EQ(d.EntityCount, 4);
  // Four entities give three loops, because the MLINE is only listed. The indexes 1, 2 and 3 stay
  // tied to the file; counting just the entities read would give 0, 1 and 2.
  ASSERT_EQ(d.Loops.size(), 3u) << ::testing::PrintToString(d.LeftOut);
  EXPECT_EQ(d.Loops[0].Entities, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(d.Loops[1].Entities, (std::vector<std::int32_t>{2}));
  // The three vertices form a right triangle with legs of 10, so the area is 50.
  EXPECT_NEAR(Area(d.Loops[1]), 50, 1e-9);
  EXPECT_EQ(d.Loops[2].Entities, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(d.LeftOut, (std::vector<std::string>{"MLINE #1, katman  (desteklenmeyen öğe)"}));
}

TEST(DxfRead, SplinesByControlPointsOrFitPoints) {
  // A closed cubic through control points with a clamped knot vector, and a closed curve
  // through four fit points.
  TDxf dxf;
  dxf.Section("ENTITIES");
  // The counts must fit together: 7 control points of degree 3 need 7 + 3 + 1 = 11 knots.
  dxf.G(0, "SPLINE").G(8, "0").G(70, 1).G(71, 3).G(72, 11).G(73, 7).G(74, 0);
  for (double k : {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}) dxf.G(40, k);
  // The first and last control points are equal. With the clamped knots the curve begins and ends
  // on them, so it closes.
  for (const auto& p : std::vector<std::pair<double, double>>{{0, 0}, {10, -5}, {20, 0}, {25, 10}, {15, 20}, {0, 15}, {0, 0}})
    dxf.G(10, p.first).G(20, p.second).G(30, 0.0);
  // No knots or control points are given here. The last fit point does not repeat the first, so
  // the side from (100, 10) back to (100, 0) comes from the closed flag in group 70.
  dxf.G(0, "SPLINE").G(8, "0").G(70, 1).G(71, 3).G(72, 0).G(73, 0).G(74, 4);
  for (const auto& p : std::vector<std::pair<double, double>>{{100, 0}, {110, 0}, {110, 10}, {100, 10}})
    dxf.G(11, p.first).G(21, p.second).G(31, 0.0);
  dxf.End();
  const TDxfDrawing d = ReadDxf(dxf.Text());
  ASSERT_EQ(d.Loops.size(), 2u) << (d.LeftOut.empty() ? "" : d.LeftOut[0]);
  // The distinct knots 0, 1, 2, 3 and 4 bound four spans, and each becomes one cubic segment.
  EXPECT_EQ(d.Loops[0].Segments.size(), 4u);
  EXPECT_GT(Area(d.Loops[0]), 200);
  const TBoundsD fit = Bounds(d.Loops[1]);
  // The curve passes through its fit points, so its bounds reach at least from 100 to 110; how far
  // it swings beyond them is left open.
  EXPECT_LE(fit.MinX, 100);
  EXPECT_GE(fit.MaxX, 110);
}

TEST(DxfNumbers, OneRuleForWhatARealIs) {
  const struct {
    const char* Text;
    std::optional<double> Real;
  } cases[] = {
      {"12", 12},     {"-0.5", -0.5},   {"+.5", 0.5},     {"5.", 5},      {"1e-3", 1e-3},
      {"2.5E+2", 250}, {"0,9", {}},     {"", {}},         {"-", {}},      {".", {}},
      {"1e", {}},     {"--1", {}},      {"0x10", {}},     {"inf", {}},    {"nan", {}},
      {"1e400", {}},  {"1e-400", {}},   {"1 2", {}},      {"1.2.3", {}},
  };
  // The whole text must be a decimal number. Values too large or too small for a double, such as
  // 1e400 and 1e-400, give no result and are not turned into infinity or 0.
  for (const auto& c : cases) EXPECT_EQ(ParseDxfReal(c.Text), c.Real) << c.Text;
  EXPECT_EQ(ParseDxfInteger("-42"), -42);
  EXPECT_EQ(ParseDxfInteger("1.0"), std::nullopt);
  // Twenty nines are above 2^64, about 1.8e19, so the value does not fit in 64 bits and gives no
  // result, not a wrapped one.
  EXPECT_EQ(ParseDxfInteger("99999999999999999999"), std::nullopt);
  EXPECT_EQ(DxfValueKind(50), vkReal);
  EXPECT_EQ(DxfValueKind(90), vkInteger);
  EXPECT_EQ(DxfValueKind(8), vkText);
  // A handle is hexadecimal, such as 2A, so group 5 must not be parsed as a number.
  EXPECT_EQ(DxfValueKind(5), vkText);
}

TEST(DxfRead, HostileFilesEndInTheirOwnMessage) {
  struct TCase {
    const char* Label;
    std::string Text;
    std::string Message;
  };
  // A valid drawing that several cases cut short, and that must still be read once a comment is
  // put in front of it.
  const std::string circle = TDxf().Section("ENTITIES").Circle("0", 0, 0, 1).End().Text();
  // Strings with NUL characters are built with an explicit length, since the constructor would
  // otherwise stop at the first NUL; 61 must follow any change to that literal. Truncated loses
  // the last two characters, so the file ends in "EO". CutAfterACode ends on a group code without
  // its value. HugeInMetres shows that the limit applies after conversion: 2000 m are 2000000 mm,
  // twice what is read.
  const TCase cases[] = {
      {"NotDxf", "<svg xmlns='http://www.w3.org/2000/svg'/>", "Dosya bir DXF çizimi değil."},
      {"Empty", "", "Dosya bir DXF çizimi değil."},
      {"Binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 21) + "garbage",
       "İkili (binary) DXF okunmuyor; dosyayı ASCII DXF olarak kaydedin."},
      // dxflib would read "SPLINE" and an unchecked fit-point count.
      {"NulInAValue", std::string("0\nSECTION\n2\nENTITIES\n0\nSPLINE\0\0\n74\n1073758421\n0\nENDSEC\n0\nEOF\n", 61),
       "DXF dosyası bozuk: satır 6 boş (NUL) karakter içeriyor."},
      {"Truncated", circle.substr(0, circle.size() - 2), "DXF dosyası eksik: dosya sonu (EOF) bulunamadı."},
      {"CutAfterACode", circle.substr(0, circle.find("ENTITIES") + 9) + "0\n", "DXF dosyası eksik: son grubun değeri yok."},
      {"NotACode", "0\nSECTION\n2\nENTITIES\nxx\nLINE\n0\nENDSEC\n0\nEOF\n",
       "DXF dosyası bozuk: satır 5 bir grup kodu değil."},
      {"HugeCoordinates", TDxf().Section("ENTITIES").Circle("0", 1e300, 0, 1).End().Text(),
       "DXF öğesi CIRCLE #1 (katman 0) okunmuyor: koordinatları çok büyük; en fazla 1000000 mm okunur."},
      {"HugeInMetres", TDxf().Units(6).Section("ENTITIES").Circle("0", 2000, 0, 1).End().Text(),
       "DXF öğesi CIRCLE #1 (katman 0) okunmuyor: koordinatları çok büyük; en fazla 1000000 mm okunur."},
      {"DecimalComma", "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0,9\n20\n0\n40\n1\n0\nENDSEC\n0\nEOF\n",
       "DXF dosyası bozuk: satır 10 (grup 10) \"0,9\" geçerli bir sayı değil."},
      {"FlagNotAnInteger", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n1073741825x\n0\nENDSEC\n0\nEOF\n",
       "DXF dosyası bozuk: satır 10 (grup 90) \"1073741825x\" geçerli bir sayı değil."},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorOf(c.Text), c.Message) << c.Label;
  // The start of a file is not taken to be its first section: a comment may come before it.
  EXPECT_EQ(ErrorOf("999\nmade by hand\n" + circle), "");
}

}  // namespace
}  // namespace lumar::formats
