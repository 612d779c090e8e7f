// Writing nested DXF files: every copy the writer adds, read back by the program's own reader,
// is its source moved exactly as the layout moved the part, for drawings that leave groups
// out or write them in an order of their own (tests/formats/dxf, written by make_fixtures.py).

#include "formats/dxf/uDxfDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "formats/dxf/uDxfCopy.h"
#include "formats/dxf/uDxfCurves.h"
#include "formats/dxf/uDxfNumbers.h"
#include "formats/uOutlineDistance.h"
#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"

namespace lumar::formats {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using lumar::testing::OutlineDistance;

const fs::path kFixtures = fs::path(__FILE__).parent_path() / "dxf";
constexpr double kMillimetresPerPoint = 25.4 / 72.0;
constexpr char kResultLayer[] = "NESTING_RESULT_T";

std::string Fixture(const std::string& Name) {
  std::ifstream file(kFixtures / Name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A motion of the document: turned by Degrees about its origin, then moved by (DX, DY)
// points, as a layout moves a copy.
struct TMove {
  double Degrees = 0, DX = 0, DY = 0;
};

// The file written with one result layer that holds a copy of every part, each moved by Move,
// and no sheet frame.
std::string WriteMoved(const std::string& Text, const TMove& Move) {
  hostsim::TSimulatedIllustrator app;
  const std::shared_ptr<const TDxfSource> source = OpenDxfText(app, Text, "fixture.dxf");
  json state = json::parse(app.DocumentState());
  json& document = state.at("documents").at(0);
  const double a = Move.Degrees * std::numbers::pi / 180;
  json copies = json::array();
  for (const json& layer : document.at("layers"))
    for (const json& part : layer.at("children"))
      copies.push_back({{"type", "PathItem"},
                        {"tag", part.at("tag")},
                        {"matrix", {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), Move.DX, Move.DY}}});
  const json result = {{"name", kResultLayer}, {"children", copies}};
  document.at("layers").insert(document.at("layers").begin(), result);
  return WriteDxfText(*source, state.dump());
}

// The same motion in the drawing's millimetres: the document's origin is the top left corner
// of the box of all outlines (their control points included).
TAffine MillimetreMotion(const std::vector<TDxfLoop>& Loops, const TMove& Move) {
  double min_x = INFINITY, max_y = -INFINITY;
  for (const TDxfLoop& loop : Loops)
    for (const TCurveSegment& s : loop.Segments)
      for (const TPointD& p : {s.P0, s.P1, s.P2, s.P3}) {
        min_x = std::min(min_x, p.X);
        max_y = std::max(max_y, p.Y);
      }
  return TAffine::Translation(min_x + Move.DX * kMillimetresPerPoint, max_y + Move.DY * kMillimetresPerPoint)
      .After(TAffine::Rotation(Move.Degrees * std::numbers::pi / 180))
      .After(TAffine::Translation(-min_x, -max_y));
}

TPolygonD Outline(const std::vector<TCurveSegment>& Segments) { return FlattenClosedCurve(Segments, 1e-3); }

class DxfCopies : public ::testing::TestWithParam<const char*> {};

TEST_P(DxfCopies, AreTheirSourcesMovedAsTheLayoutMovedThem) {
  const std::string text = Fixture(GetParam());
  ASSERT_FALSE(text.empty()) << GetParam();
  const TDxfDrawing source = ReadDxf(text);
  const std::vector<TDxfLoop>& sources = source.Loops;
  ASSERT_FALSE(sources.empty());
  const TMove moves[] = {{90, 300, -40}, {180, -25.5, 60}, {270, 0, 0}, {33.3, 12, -7.25}, {0, 150, 20}};
  for (const TMove& move : moves) {
    const std::string written = WriteMoved(text, move);
    // The copies are the entities after the source's own.
    std::vector<TPolygonD> copies;
    for (const TDxfLoop& loop : ReadDxf(written).Loops) {
      if (loop.Entities.front() < source.EntityCount) continue;
      copies.push_back(Outline(loop.Segments));
      EXPECT_EQ(loop.Layer, kResultLayer) << GetParam() << " turned " << move.Degrees;
    }
    ASSERT_EQ(copies.size(), sources.size()) << GetParam() << " turned " << move.Degrees;
    const TAffine motion = MillimetreMotion(sources, move);
    // The reader draws arcs as cubics of at most a quarter turn from where each starts (radial
    // error below 3e-4 of the radius): a copy turned by other angles is drawn from other points.
    const double tolerance = std::fmod(move.Degrees, 90) == 0 ? 1e-6 : 1e-2;
    std::vector<char> matched(copies.size(), 0);
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const TPolygonD expected = Outline(Transformed(sources[i].Segments, motion));
      double best = INFINITY;
      std::size_t best_copy = 0;
      for (std::size_t k = 0; k < copies.size(); ++k) {
        if (matched[k]) continue;
        const double d = OutlineDistance(expected, copies[k]);
        if (d < best) best = d, best_copy = k;
      }
      EXPECT_LT(best, tolerance) << GetParam() << " turned " << move.Degrees << ": outline " << i << " on layer "
                            << sources[i].Layer << " is not where the layout put it";
      if (best < tolerance) matched[best_copy] = 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfCopies,
                         ::testing::Values("r12_omitted.dxf", "insert_defaults.dxf", "split_points.dxf"),
                         [](const auto& Info) {
                           std::string name = Info.param;
                           return name.substr(0, name.find('.'));
                         });

// An angle turned lies in [0, 360), and a turn is kept whatever the angle's size: adding 90
// to 1e17 directly rounds the turn away (doubles there are 16 apart).
TEST(DxfWrite, TurnedAnglesKeepTheTurnAtAnySize) {
  const struct {
    double Angle, Turn, Turned;
  } cases[] = {{0, 90, 90}, {350, 20, 10}, {-90, 0, 270}, {720, -0.0, 0}, {10, -180, 190}, {-0.0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(TurnedDegrees(c.Angle, c.Turn), c.Turned) << c.Angle << " + " << c.Turn;
  for (const double angle : {1e17, -3.3e17, 1e300, -1e300})
    for (const double turn : {90.0, -45.0, 33.3}) {
      const double turned = TurnedDegrees(angle, turn), unturned = TurnedDegrees(angle, 0);
      EXPECT_GE(turned, 0);
      EXPECT_LT(turned, 360);
      EXPECT_NEAR(std::fmod(turned - unturned + 720, 360.0), std::fmod(turn + 360, 360.0), 1e-9) << angle << " + " << turn;
    }
}

// The group pairs of the written copies: those after the last entity of the source.
std::vector<TDxfGroup> CopyGroups(const std::string& Source, const std::string& Written) {
  const std::vector<TDxfGroup> source = ReadDxfGroups(Source), written = ReadDxfGroups(Written);
  const std::vector<TDxfEntitySpan> spans = EntitySpans(written);
  const std::size_t originals = EntitySpans(source).size();
  return {written.begin() + static_cast<std::ptrdiff_t>(spans[originals].First),
          written.begin() + static_cast<std::ptrdiff_t>(spans.back().End)};
}

TEST(DxfWrite, WriteEveryPointWholeAndEveryTurnAndLayer) {
  const std::string text = Fixture("split_points.dxf");
  const std::vector<TDxfGroup> copies = CopyGroups(text, WriteMoved(text, {90, 10, 10}));
  ASSERT_FALSE(copies.empty());
  std::string type;
  bool layer = false;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const TDxfGroup& g = copies[i];
    if (g.Code == 0) {
      EXPECT_TRUE(type.empty() || layer) << type << " without its layer";
      type = g.Value;
      layer = false;
    }
    if (g.Code == 8) {
      EXPECT_EQ(g.Value, kResultLayer) << type;
      layer = true;
    }
    // X and Y of a point or direction follow each other, the Y just after its X.
    if (g.Code >= 10 && g.Code <= 18) {
      ASSERT_LT(i + 1, copies.size());
      EXPECT_EQ(copies[i + 1].Code, g.Code + 10) << type << " group " << g.Code;
    }
    if (g.Code >= 20 && g.Code <= 28) {
      EXPECT_EQ(copies[i - 1].Code, g.Code - 10) << type << " group " << g.Code;
    }
  }

  // The arc's own start angle of 0, left out in the source, is written turned, by the quarter
  // turn the layout meant (its matrix carries a trace of rounding).
  const std::string r12 = Fixture("r12_omitted.dxf");
  const std::vector<TDxfGroup> r12_copies = CopyGroups(r12, WriteMoved(r12, {90 - 1e-13, 0, 0}));
  std::map<std::string, std::multiset<std::string>> angles;
  for (std::size_t i = 0, at = 0; i < r12_copies.size(); ++i) {
    if (r12_copies[i].Code == 0) at = i;
    if (r12_copies[i].Code == 50 || r12_copies[i].Code == 51)
      angles[r12_copies[at].Value].insert(std::to_string(r12_copies[i].Code) + "=" + r12_copies[i].Value);
  }
  EXPECT_EQ(angles["ARC"], (std::multiset<std::string>{"50=90", "51=270"}));
}

// The handles of the written file: each copy takes one the file does not use, from the file's
// seed on, and $HANDSEED is written beyond them all; a seed that is no handle or falls short
// of the file's handles is made anew. A vertex, attribute or SEQEND names its copied owner.
TEST(DxfWrite, TakeNewHandlesWhateverTheFilesSeed) {
  const std::string text = Fixture("insert_defaults.dxf");
  const std::string seed_line = "$HANDSEED\n  5\n100\n";
  ASSERT_NE(text.find(seed_line), std::string::npos);
  for (const char* seed : {"100", "ZZZZ", "10", "-5", "12345678901234567"}) {
    std::string source = text;
    source.replace(source.find(seed_line), seed_line.size(), std::string("$HANDSEED\n  5\n") + seed + "\n");
    const std::string written = WriteMoved(source, {90, 0, 0});
    const std::vector<TDxfGroup> groups = ReadDxfGroups(written);
    std::set<std::uint64_t> handles;
    std::uint64_t seed_value = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].Code == 5 && i > 0 && groups[i - 1].Value == "$HANDSEED") {
        seed_value = ParseDxfHandle(groups[i].Value).value_or(0);
      } else if (groups[i].Code == 5) {
        const std::optional<std::uint64_t> handle = ParseDxfHandle(groups[i].Value);
        ASSERT_TRUE(handle) << seed << ": " << groups[i].Value;
        EXPECT_TRUE(handles.insert(*handle).second) << seed << ": handle " << groups[i].Value << " twice";
      }
    }
    ASSERT_FALSE(handles.empty());
    EXPECT_GT(seed_value, *handles.rbegin()) << seed;

    const std::vector<TDxfGroup> copies = CopyGroups(source, written);
    // A seed beyond the file's handles is the next one: the first copy takes it.
    if (std::string(seed) == "100") {
      const auto first = std::find_if(copies.begin(), copies.end(), [](const TDxfGroup& g) { return g.Code == 5; });
      ASSERT_NE(first, copies.end());
      EXPECT_EQ(first->Value, "100");
    }
    std::string insert_handle;
    int owned = 0;
    for (std::size_t i = 0, at = 0; i < copies.size(); ++i) {
      if (copies[i].Code == 0) at = i;
      if (copies[i].Code == 5 && copies[at].Value == "INSERT") insert_handle = copies[i].Value;
      if (copies[i].Code == 330 && (copies[at].Value == "ATTRIB" || copies[at].Value == "SEQEND")) {
        EXPECT_EQ(copies[i].Value, insert_handle) << seed << " " << copies[at].Value;
        ++owned;
      }
    }
    EXPECT_EQ(owned, 2) << seed;
  }
}

}  // namespace
}  // namespace lumar::formats
