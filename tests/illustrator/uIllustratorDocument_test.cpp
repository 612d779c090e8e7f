// The document wrapper against the simulated Illustrator: reading the selection into parts,
// exporting layouts, the guards around both, and names that try to become code.

#include <regex>

#include <ostream>

#include <gtest/gtest.h>

#include "IllustratorFixtures.h"
#include "geometry/uPolygon.h"
#include "geometry/uRegionResolve.h"
#include "illustrator/uIllustratorDocumentPayload.h"

namespace lumar::testing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Multiplying points by k gives millimetres and dividing millimetres by k gives points: 72 points
// times k is 25.4 mm. Fixtures and art are written in points, while parts, placements and sheets
// are in millimetres, so most expectations below cross over with k.
constexpr double k = MillimetresPerPoint;

// Children is pasted in as JavaScript source and may be empty; Name is plain text, which
// ScriptString turns into a literal.
std::string Layer(const std::string& Children, const std::string& Name = "Layer 1") {
  return "{kind: 'layer', name: " + ScriptString(Name) + ", children: [" + Children + "]}";
}

// A path description from JavaScript point entries.
std::string PathItem(const std::string& Name, const std::string& Points, const std::string& Extra = "selected: true") {
  // Name is plain text here and is quoted by ScriptString, whereas RectItem pastes its name
  // unchanged and so needs the quotes from its caller, as in "'A'". Pass "" as Extra for members
  // of a group or compound whose parent carries the selection.
  return "{kind: 'path', name: " + ScriptString(Name) + ", points: " + Points + (Extra.empty() ? "" : ", " + Extra) +
         "}";
}

// The corners run anticlockwise from the lower left with y upwards, and clockwise when Reversed:
// Square(0, 0, 10) gives [[0, 0], [10, 0], [10, 10], [0, 10]]. The turn matters to the non-zero
// fill cases, where an inner square cuts a hole only when it turns against the outer one. The text
// is both JavaScript and JSON, so it serves PathItem and PathArt alike. %g keeps six significant
// digits, enough for the whole numbers used here.
std::string Square(double Left, double Bottom, double Size, bool Reversed = false) {
  char text[200];
  if (Reversed) {
    std::snprintf(text, sizeof text, "[[%g, %g], [%g, %g], [%g, %g], [%g, %g]]", Left, Bottom, Left, Bottom + Size,
                  Left + Size, Bottom + Size, Left + Size, Bottom);
  } else {
    std::snprintf(text, sizeof text, "[[%g, %g], [%g, %g], [%g, %g], [%g, %g]]", Left, Bottom, Left + Size, Bottom,
                  Left + Size, Bottom + Size, Left, Bottom + Size);
  }
  return text;
}

// Expects Call to raise exactly class E with message Text.
template <typename E, typename F>
void ExpectFailure(F&& Call, const std::string& Text) {
  try {
    Call();
    ADD_FAILURE() << "no exception; expected: " << Text;
  } catch (const E& error) {
    EXPECT_EQ(std::string(error.what()), Text);
    // A handler for E also takes classes derived from E, so the class name is compared with that
    // of a fresh E.
    EXPECT_EQ(std::string(error.ClassName()), std::string(E("").ClassName()));
  } catch (const std::exception& error) {
    // Reached only by exceptions that are not an E; their text is shown, so a failure tells what
    // was raised instead.
    ADD_FAILURE() << "wrong exception: " << error.what();
  }
}

class DocumentTest : public TSimulatedHostTest {
 protected:
  // The base class creates App before this member is initialised, so the wrapper starts with a
  // live application. It remembers its last reading between calls, which is why Read and
  // ExportNest must go through the same wrapper.
  TIllustratorDocument document{App};
  // Filled by ReadSelection through a reference. A failed read leaves it empty, even when an
  // earlier one had set it.
  std::string name;

  std::vector<TNestPart> Read(double Tolerance = 0.1, const TNestCancel& Cancel = {}) {
    return document.ReadSelection(Tolerance, Cancel, name);
  }

  // Selects the named item of "Layer 1" alone. Between exports of one reading, so that a test
  // does not depend on whether the host deselects the copies an export makes.
  void SelectSourceOnly(const std::string& Item) {
    // The item is looked up on "Layer 1" and not in the whole document, because the layers made by
    // exports hold copies with the same name.
    Fixture("var d = app.activeDocument; d.selection = [d.layers.getByName('Layer 1').pageItems.getByName(" +
            ScriptString(Item) + ")];");
  }

  // The request of the last export call, as the script received it.
  ordered_json LastRequest() {
    // The search runs backwards from the end because the bridge script stands before the call. The
    // pattern starts with a real line break, which the escaped request cannot contain, so text
    // inside a part name is not mistaken for the call. What remains after the pattern, less the
    // closing ");", is the request; ordered_json keeps its members in the order they were sent.
    const std::string code = App->LastScript();
    const std::string call = "\r\nlumarBridge(\"export\",";
    const std::size_t at = code.rfind(call);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(code.substr(code.size() - 2), ");");
    return ordered_json::parse(code.substr(at + call.size(), code.size() - at - call.size() - 2));
  }

  json Bounds(const std::string& LayerName, const std::string& Item) {
    // geometricBounds is left, top, right, bottom in points with y upwards, so the width is [2] -
    // [0] and the height is [1] - [3].
    return json::parse(Fixture("var b = app.activeDocument.layers.getByName(" + ScriptString(LayerName) +
                               ").pageItems.getByName(" + ScriptString(Item) +
                               ").geometricBounds; '[' + b.join(',') + ']'"));
  }
};

// A placement of Part as the engine would make it.
TNestPlacement Place(const std::vector<TNestPart>& Parts, int Index, double Angle, TPointD Translation) {
  TNestPlacement placement;
  placement.PartIndex = Index;
  placement.Angle = Angle;
  placement.Translation = Translation;
  // The part is looked up here, so Index must be valid. A test that needs a stray index builds a
  // valid placement first and changes PartIndex afterwards.
  placement.Geometry = TransformRegion(Parts[static_cast<std::size_t>(Index)].Geometry, Angle, Translation);
  placement.CollisionGeometry = placement.Geometry;
  return placement;
}

TNestResult Layout(std::vector<TNestPlacement> Placements, double Width = 300, double Height = 200) {
  TNestResult result;
  result.Settings = DefaultNestSettings();
  result.Settings.SheetWidth = Width;
  result.Settings.SheetHeight = Height;
  result.Placements = std::move(Placements);
  // Counted from the result, since the parameter has just been moved from.
  result.TotalCount = static_cast<std::int32_t>(result.Placements.size());
  return result;
}

TEST_F(DocumentTest, RectangleOfOneHundredByFiftyMillimetres) {
  AddDocument(Layer(RectItem("'Plate'", 30 / k, 40 / k, 100 / k, 50 / k, "selected: true")));
  const auto parts = Read();
  EXPECT_EQ(name, "Test.ai");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].Name, "Plate");
  // SourceIndex counts the selected items from 0 and SourceShapeID counts them from 1.
  EXPECT_EQ(parts[0].SourceIndex, 0);
  EXPECT_EQ(parts[0].SourceShapeID, 1);
  // The geometry is shifted so that its lower left corner is at (0, 0), and the shift is kept in
  // OriginMM. Here the plate's corner at (30, 40) mm becomes the origin and its far corner comes
  // out as (100, 50).
  const TBoundsD bounds = RegionBounds(parts[0].Geometry);
  EXPECT_NEAR(bounds.MinX, 0, 1e-9);
  EXPECT_NEAR(bounds.MinY, 0, 1e-9);
  EXPECT_NEAR(bounds.MaxX, 100, 1e-4);
  EXPECT_NEAR(bounds.MaxY, 50, 1e-4);
  EXPECT_NEAR(parts[0].OriginMM.X, 30, 1e-9);
  EXPECT_NEAR(parts[0].OriginMM.Y, 40, 1e-9);
}

// B is not selected, so C is the second part read although it is the third item of the layer: its
// SourceIndex is 1 and its SourceShapeID 2.
TEST_F(DocumentTest, SourcePositionsFollowTheSnapshot) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true") + ", " + RectItem("'B'", 20, 0, 10, 10) + ", " +
                    RectItem("'C'", 40, 0, 10, 10, "selected: true")));
  const auto parts = Read();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].Name, "C");
  EXPECT_EQ(parts[1].SourceIndex, 1);
  EXPECT_EQ(parts[1].SourceShapeID, 2);
}

TEST(ReadPathTest, RepeatedClosingNodeIsDropped) {
  // Five points, the last on top of the first with collapsed handles: four edges remain.
  const json art = json::parse(R"({"kind":"path","evenodd":false,"points":[
      [[0,0],[0,0],[0,0]],[[72,0],[72,0],[72,0]],[[72,36],[72,36],[72,36]],[[0,36],[0,36],[0,36]],
      [[0,0],[0,0],[0,0]]]})");
  const TPolygonD polygon = ReadPath(art, 0.1, {});
  EXPECT_EQ(polygon.Points.size(), 4u);
  // 72 by 36 points are 25.4 by 12.7 mm. The absolute value is taken because the sign of the area
  // follows the turn of the path, which is not under test.
  EXPECT_NEAR(std::abs(SignedPolygonArea(polygon)), 25.4 * 12.7, 1e-9);
}

TEST(ReadPathTest, RepeatedNodeCarryingTheClosingCurveGivesTheSameOutline) {
  // A circle of four nodes, and the same circle with a fifth node on the first that carries
  // the closing curve while the first node's incoming handle is collapsed.
  const double r = 36, h = r * 0.5522847498;
  // Each node is anchor, left handle, right handle. In the second text the first node's left
  // handle sits on its anchor, and the fifth node has the left handle (36, -h) in its place. Both
  // texts print h, 36 × 0.5522847498, as 19.8823, so this rounding cannot make the outlines
  // differ.
  char plain[600], repeated[800];
  std::snprintf(plain, sizeof plain,
                R"({"kind":"path","points":[[[%g,0],[%g,%g],[%g,%g]],[[0,%g],[%g,%g],[%g,%g]],)"
                R"([[%g,0],[%g,%g],[%g,%g]],[[0,%g],[%g,%g],[%g,%g]]]})",
                r, r, -h, r, h, r, h, r, -h, r, -r, -r, h, -r, -h, -r, -h, -r, h, -r);
  std::snprintf(repeated, sizeof repeated,
                R"({"kind":"path","points":[[[%g,0],[%g,0],[%g,%g]],[[0,%g],[%g,%g],[%g,%g]],)"
                R"([[%g,0],[%g,%g],[%g,%g]],[[0,%g],[%g,%g],[%g,%g]],[[%g,0],[%g,%g],[%g,0]]]})",
                r, r, r, h, r, h, r, -h, r, -r, -r, h, -r, -h, -r, -h, -r, h, -r, r, r, -h, r);
  const TPolygonD a = ReadPath(json::parse(plain), 0.05, {});
  const TPolygonD b = ReadPath(json::parse(repeated), 0.05, {});
  // Points are compared by index, so the two outlines must also start at the same node and run the
  // same way. The sizes are asserted because the loop reads b with the indexes of a.
  ASSERT_EQ(a.Points.size(), b.Points.size());
  for (std::size_t i = 0; i < a.Points.size(); ++i) {
    EXPECT_NEAR(a.Points[i].X, b.Points[i].X, 1e-9);
    EXPECT_NEAR(a.Points[i].Y, b.Points[i].Y, 1e-9);
  }
}

TEST(ReadPathTest, TwoNodesWithHandlesGiveTwoCurvedSegments) {
  // Upper arc from (0,0) to (100,0) through handles at height 40, lower arc back at -40.
  const json art = json::parse(R"({"kind":"path","points":[
      [[0,0],[0,-40],[0,40]],[[100,0],[100,40],[100,-40]]]})");
  const TPolygonD polygon = ReadPath(art, 0.01, {});
  const TBoundsD bounds = PolygonBounds(polygon);
  // Outlines are read onto the 1e-6 mm grid of the region operations.
  EXPECT_NEAR(bounds.MinX, 0, 5e-7);
  // 100 points are 35.2777… mm, which is not on that grid, so the value read may be off by half a
  // step, 5e-7 mm.
  EXPECT_NEAR(bounds.MaxX, 100 * k, 5e-7);
  // A cubic with both handles at height h peaks at 0.75 h.
  EXPECT_NEAR(bounds.MaxY, 30 * k, 0.01);
  // The handles are 40 points out, so the curve peaks at 30 points, 10.58 mm. Flattening at 0.01
  // mm may cut that much off the peak, hence the wider tolerance than for the anchors.
  EXPECT_NEAR(bounds.MinY, -30 * k, 0.01);
  // Without its handles the path would have only its two anchors; a larger count shows that both
  // segments were subdivided.
  EXPECT_GT(polygon.Points.size(), 8u);
}

TEST(ReadPathTest, FewerThanTwoNodesAreRejected) {
  // The art has a single node and no kind member: ReadPath is called directly, and what it reports
  // is the number of nodes.
  ExpectFailure<EGeometryError>([] { ReadPath(json::parse(R"({"points":[[[0,0],[0,0],[0,0]]]})"), 0.1, {}); },
                                "Kapalı yolda en az iki bağlantı noktası gerekir.");
}

struct TRegionCase {
  // Becomes the last part of the test name, so it must be unique within the suite and made of
  // letters and digits.
  const char* Label;
  std::string Art;
  // All contours, outer ones and holes together: a ring counts as 2 with Holes 1.
  std::size_t Contours;
  int Holes;
  double AreaPt2;                 // material area in square points
  std::uint8_t Corrections = 0;   // what the read had to resolve
  // The cases that expect a true circle need more room: four cubics with kKappa handles enclose
  // about 0.028 % more than the circle. At radius 72 points that is some 0.57 mm², allowed for by
  // 1; at radius 36 it is some 0.14 mm², allowed for by 0.15.
  double AreaToleranceMM2 = 1e-4;  // curves: what flattening at 0.001 mm leaves out
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the bytes of the struct.
std::ostream& operator<<(std::ostream& Out, const TRegionCase& Case) { return Out << Case.Label; }

class ReadRegionCases : public ::testing::TestWithParam<TRegionCase> {};

// Points is parsed and not pasted, so it must be valid JSON. Both Square and the dump() of a json
// array give that.
std::string PathArt(const std::string& Points, bool EvenOdd) {
  // Corner nodes from [x, y] anchors.
  json anchors = json::parse(Points);
  json points = json::array();
  // The anchor is used for both handles too, which makes each edge straight: [72, 0] becomes [[72,
  // 0], [72, 0], [72, 0]].
  for (const json& a : anchors) points.push_back(json::array({a, a, a}));
  return R"({"kind":"path","evenodd":)" + std::string(EvenOdd ? "true" : "false") + R"(,"points":)" + points.dump() +
         "}";
}

// A path of nodes given as [anchor, left handle, right handle].
std::string NodeArt(const json& Nodes, bool EvenOdd = false) {
  return R"({"kind":"path","evenodd":)" + std::string(EvenOdd ? "true" : "false") + R"(,"points":)" + Nodes.dump() +
         "}";
}

// The compound states no fill rule of its own. The rule sits on the member paths, which have to
// agree, as the MixedFillRules case shows.
std::string Compound(const std::string& A, const std::string& B) {
  return R"({"kind":"compound","children":[)" + A + "," + B + "]}";
}

// A group is read as the union of its members, so overlapping members do not cut holes into each
// other as the paths of an even-odd compound do.
std::string Group(const std::string& A, const std::string& B) {
  return R"({"kind":"group","children":[)" + A + "," + B + "]}";
}

json P(double X, double Y) { return json::array({X, Y}); }

// Anchors of a pentagram drawn in one stroke, radius R points.
std::string OneStrokeStar(double R) {
  json anchors = json::array();
  for (int i = 0; i < 5; ++i) {
    // Each step turns by 4π/5, or 144 degrees, which skips one corner of the pentagon: the anchors
    // lie at 90, 234, 18, 162 and 306 degrees. Five straight edges between them cross each other
    // and enclose a pentagon in the middle.
    const double angle = M_PI / 2 + i * 4 * M_PI / 5;
    anchors.push_back(P(R * std::cos(angle), R * std::sin(angle)));
  }
  return anchors.dump();
}
// Distance from the centre to the points where the strokes cross, which are the inner corners of
// the star: about 0.382 R, or 27.5 for R = 72.
double StarInnerRadius(double R) { return R * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5); }
// Ten triangles from the centre, each between an outer and an inner corner 36 degrees apart, of
// area R × r × sin(36°) / 2. For R = 72 they add up to about 5819 square points.
double StarOutlineArea(double R) { return 5 * R * StarInnerRadius(R) * std::sin(M_PI / 5); }
// Five triangles of two inner radii 72 degrees apart, about 1798 square points for R = 72. The
// strokes wind twice around this pentagon, so the non-zero rule fills it and the even-odd rule
// leaves it as a hole, with about 4021 remaining.
double StarPentagonArea(double R) { return 2.5 * std::pow(StarInnerRadius(R), 2) * std::sin(2 * M_PI / 5); }

constexpr double kKappa = 0.5522847498;  // handle length of a quarter circle per radius

// A rounded rectangle as Illustrator stores one: two nodes per corner. With the radius half
// the height, the nodes of each short side fall on one point: zero-length segments.
json RoundedRectangleNodes(double W, double H, double R) {
  // The nodes run anticlockwise from the left end of the bottom side. At each node the handle
  // along the straight side is collapsed onto the anchor, and the one towards the rounded corner
  // is c long.
  const double c = kKappa * R;
  return json::array({
      json::array({P(R, 0), P(R - c, 0), P(R, 0)}),
      json::array({P(W - R, 0), P(W - R, 0), P(W - R + c, 0)}),
      json::array({P(W, R), P(W, R - c), P(W, R)}),
      json::array({P(W, H - R), P(W, H - R), P(W, H - R + c)}),
      json::array({P(W - R, H), P(W - R + c, H), P(W - R, H)}),
      json::array({P(R, H), P(R, H), P(R - c, H)}),
      json::array({P(0, H - R), P(0, H - R + c), P(0, H - R)}),
      json::array({P(0, R), P(0, R), P(0, R - c)}),
  });
}

TEST_P(ReadRegionCases, GiveTheExpectedMaterial) {
  // The small tolerance of 0.001 mm keeps the flattened area close enough to the calculated one
  // for the narrow default AreaToleranceMM2.
  const TArtRegion read = ReadRegion(json::parse(GetParam().Art), 0.001, {});
  const TPolygonRegion& region = read.Region;
  EXPECT_EQ(region.Contours.size(), GetParam().Contours);
  int holes = 0;
  for (const auto& contour : region.Contours) holes += contour.IsHole ? 1 : 0;
  EXPECT_EQ(holes, GetParam().Holes);
  // Regions pass through the clipping grid of 1e-6 mm.
  EXPECT_NEAR(RegionArea(region), GetParam().AreaPt2 * k * k, GetParam().AreaToleranceMM2);
  // Compared as int because a std::uint8_t would be printed as a character. Equality means that
  // cases without corrections also check that none is reported.
  EXPECT_EQ(int(read.Corrections), int(GetParam().Corrections));
}

// The expected areas are worked out by hand in square points. For
// GroupOfPathAndCompoundIsTheirUnion the square gives 8 × 8 = 64, the ring 20 × 20 - 10 × 10 =
// 300, and they share the square from 5 to 8, so 9 is taken off once. For
// CompoundMembersOverlappingEvenOdd the shared 40 × 40 is inside both squares and drops out of
// each, hence two of them are subtracted. Its two contours with one hole are the joined outline
// and that shared square.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadRegionCases,
    ::testing::Values(
        TRegionCase{"CompoundEvenOddHasAHole",
                    R"({"kind":"compound","children":[)" + PathArt(Square(0, 0, 80), true) + "," +
                        PathArt(Square(15, 15, 50), true) + "]}",
                    2, 1, 80 * 80 - 50 * 50},
        TRegionCase{"CompoundNonZeroSameTurnFillsTheInside",
                    R"({"kind":"compound","children":[)" + PathArt(Square(0, 0, 80), false) + "," +
                        PathArt(Square(15, 15, 50), false) + "]}",
                    1, 0, 80 * 80},
        TRegionCase{"CompoundNonZeroOppositeTurnHasAHole",
                    R"({"kind":"compound","children":[)" + PathArt(Square(0, 0, 80), false) + "," +
                        PathArt(Square(15, 15, 50, true), false) + "]}",
                    2, 1, 80 * 80 - 50 * 50},
        TRegionCase{"GroupOfTwoSeparateShapes",
                    R"({"kind":"group","children":[)" + PathArt(Square(0, 0, 10), false) + "," +
                        PathArt(Square(20, 0, 10), false) + "]}",
                    2, 0, 200},
        TRegionCase{"GroupOfPathAndCompoundIsTheirUnion",
                    R"({"kind":"group","children":[)" + PathArt(Square(0, 0, 8), false) +
                        R"(,{"kind":"compound","children":[)" + PathArt(Square(5, 5, 20), true) + "," +
                        PathArt(Square(10, 10, 10), true) + "]}]}",
                    2, 1, 64 + 300 - 9},
        // Drawings that are not valid regions as they stand, read as the area they fill.
        TRegionCase{"StarInOneStrokeNonZero", PathArt(OneStrokeStar(72), false), 1, 0, StarOutlineArea(72),
                    rcOutline},
        TRegionCase{"StarInOneStrokeEvenOdd", PathArt(OneStrokeStar(72), true), 2, 1,
                    StarOutlineArea(72) - StarPentagonArea(72), rcOutline},
        TRegionCase{"RoundedRectangleWithRadiusHalfItsHeight", NodeArt(RoundedRectangleNodes(144, 72, 36)), 1, 0,
                    72 * 72 + M_PI * 36 * 36, 0, 0.15},
        TRegionCase{"CircleClosedThroughItsCentre",
                    NodeArt(json::array({json::array({P(0, 0), P(0, 0), P(0, 0)}),
                                         json::array({P(72, 0), P(72, 0), P(72, 72 * kKappa)}),
                                         json::array({P(0, 72), P(72 * kKappa, 72), P(-72 * kKappa, 72)}),
                                         json::array({P(-72, 0), P(-72, 72 * kKappa), P(-72, -72 * kKappa)}),
                                         json::array({P(0, -72), P(-72 * kKappa, -72), P(72 * kKappa, -72)}),
                                         json::array({P(72, 0), P(72, -72 * kKappa), P(72, 0)})})),
                    1, 0, M_PI * 72 * 72, rcOutline, 1},
        TRegionCase{"OutlineTouchingItselfAtOnePoint", PathArt("[[0,0],[72,0],[36,36],[72,72],[0,72],[36,36]]", false),
                    1, 0, 72 * 36, rcOutline},
        TRegionCase{"GroupMembersTouchingAtACorner", Group(PathArt(Square(0, 0, 40), false),
                                                           PathArt(Square(40, 40, 40), false)),
                    1, 0, 2 * 40 * 40, rcMembers},
        TRegionCase{"CompoundMembersOverlappingEvenOdd", Compound(PathArt(Square(0, 0, 80), true),
                                                                  PathArt(Square(40, 40, 80), true)),
                    2, 1, 2 * 80 * 80 - 2 * 40 * 40, rcCompound},
        // The spike has no area, but the copy that is cut has it: a band 2 µm wide keeps it.
        TRegionCase{"SpikeOutOfTheShape", PathArt("[[0,0],[72,0],[72,36],[144,36],[72,36],[72,72],[0,72]]", false), 1,
                    0, 72 * 72, rcOutline, 72 * k * 2 * PinchClosingMM + 1e-4},
        TRegionCase{"GroupHoldingAStarTouchingASquare", Group(PathArt(OneStrokeStar(72), false),
                                                              PathArt(Square(-150, 72, 150), false)),
                    1, 0, StarOutlineArea(72) + 150 * 150, rcOutline | rcMembers},
        // Zero-length segments anywhere in a path are dropped, and the shape is the drawn one.
        TRegionCase{"RepeatedCornerAsALine", PathArt("[[0,0],[72,0],[72,0],[72,72],[0,72]]", false), 1, 0, 72 * 72},
        TRegionCase{"RepeatedCornerAsACurveWithCollapsedHandles",
                    NodeArt(json::array({json::array({P(0, 0), P(0, 0), P(24, 0)}),
                                         json::array({P(72, 0), P(48, 0), P(72, 0)}),
                                         json::array({P(72, 0), P(72, 0), P(72, 24)}),
                                         json::array({P(72, 72), P(72, 48), P(72, 72)}),
                                         json::array({P(0, 72), P(0, 72), P(0, 72)})})),
                    1, 0, 72 * 72},
        TRegionCase{"RepeatedFirstCorner", PathArt("[[0,0],[0,0],[72,0],[72,72],[0,72]]", false), 1, 0, 72 * 72},
        // Sub-paths and members that enclose no area add none, but a cutter follows them: what
        // lies outside the area becomes a band 2 µm wide.
        TRegionCase{"CompoundWithASubPathOfTwoAnchors",
                    Compound(PathArt(Square(0, 0, 72), false), PathArt("[[100,0],[172,0]]", false)), 2, 0, 72 * 72,
                    rcLines, (72 * k + 2 * PinchClosingMM) * 2 * PinchClosingMM + 1e-4},
        TRegionCase{"GroupWithAMemberDrawnThereAndBack",
                    Group(PathArt(Square(0, 0, 72), false), PathArt("[[100,0],[172,0],[136,0]]", false)), 2, 0,
                    72 * 72, rcLines, (72 * k + 2 * PinchClosingMM) * 2 * PinchClosingMM + 1e-4},
        TRegionCase{"GroupWithAMemberOfOneAnchor", Group(PathArt(Square(0, 0, 72), false), PathArt("[[200,200]]", false)),
                    1, 0, 72 * 72, rcLines},
        TRegionCase{"CompoundWithASubPathInsideTheArea",
                    Compound(PathArt(Square(0, 0, 72), false), PathArt("[[10,10],[60,10]]", false)), 1, 0, 72 * 72,
                    rcLines},
        // One anchor whose handles draw a loop: 3/20 of the handles' parallelogram.
        TRegionCase{"OneAnchorWithALoop", NodeArt(json::array({json::array({P(0, 0), P(72, 72), P(72, 0)})})), 1, 0,
                    0.15 * 72 * 72, 0, 0.05},
        // A dot of two half-circle curves 0.8 µm across, which flattening at 1 µm makes a line:
        // flattened finer, it keeps its area (3.2 r² for curves with handles 4/3 r long).
        TRegionCase{"DotSmallerThanTheTolerance",
                    NodeArt(json::array({json::array({P(0.0004 / k, 0), P(0.0004 / k, -0.0004 / k * 4 / 3),
                                                      P(0.0004 / k, 0.0004 / k * 4 / 3)}),
                                         json::array({P(-0.0004 / k, 0), P(-0.0004 / k, 0.0004 / k * 4 / 3),
                                                      P(-0.0004 / k, -0.0004 / k * 4 / 3)})})),
                    1, 0, 3.2 * (0.0004 / k) * (0.0004 / k), 0, 1e-8},
        // The tip of the diamond is 5.7e-7 mm from the square, which validation accepts, but
        // both round onto x = 10.000001 mm: the union touches at that point.
        TRegionCase{"GroupMembersTouchingOnTheGrid",
                    Group(PathArt(json::array({P(0, 0), P(10.0000006 / k, 0), P(10.0000006 / k, 10 / k),
                                               P(0, 10 / k)}).dump(),
                                  false),
                          PathArt(json::array({P(10.00000117 / k, 5 / k), P(15 / k, 0), P(20 / k, 5 / k),
                                               P(15 / k, 10 / k)}).dump(),
                                  false)),
                    1, 0, (100.00001 + 50) / (k * k), rcMembers}),
    [](const ::testing::TestParamInfo<TRegionCase>& tp) { return std::string(tp.param.Label); });

struct TRegionErrorCase {
  const char* Label;
  std::string Art;
  std::string Expected;
};

std::ostream& operator<<(std::ostream& Out, const TRegionErrorCase& Case) { return Out << Case.Label; }

class ReadRegionErrors : public ::testing::TestWithParam<TRegionErrorCase> {};

TEST_P(ReadRegionErrors, NameTheFault) {
  // The lambda needs no capture because GetParam is static. The texts carry no part name here,
  // since the document wrapper adds it when it reads a selection.
  ExpectFailure<EGeometryError>([] { ReadRegion(json::parse(GetParam().Art), 0.1, {}); }, GetParam().Expected);
}

// UnknownKind has one child so that emptiness cannot be what is wrong with it. The last two cases
// put the same two kinds of fault to use in a different order: a line of two anchors before a
// folded one, then a folded one before a single anchor. The text expected is in both that of the
// first member.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadRegionErrors,
    ::testing::Values(
        TRegionErrorCase{"EmptyCompound", R"({"kind":"compound","children":[]})", "Nesne boş."},
        TRegionErrorCase{"EmptyGroup", R"({"kind":"group","children":[]})", "Nesne boş."},
        TRegionErrorCase{"MixedFillRules",
                         R"({"kind":"compound","children":[)" + PathArt(Square(0, 0, 80), true) + "," +
                             PathArt(Square(15, 15, 50), false) + "]}",
                         "Bileşik yolun dolgu kuralları uyuşmuyor."},
        TRegionErrorCase{"UnknownKind", R"({"kind":"text","children":[{}]})", "Bilinmeyen vektör türü."},
        // What has no area keeps validation's text, or the text of its first path.
        TRegionErrorCase{"OutlineWithoutArea", PathArt("[[0,0],[72,0],[36,0]]", false),
                         "Konturda geriye katlanan kenar var."},
        TRegionErrorCase{"OutlineOfTwoAnchors", PathArt("[[0,0],[72,0]]", false), "Kontur en az üç köşe içermelidir."},
        TRegionErrorCase{"OneAnchor", PathArt("[[5,5]]", false), "Kapalı yolda en az iki bağlantı noktası gerekir."},
        TRegionErrorCase{"CompoundOfSubPathsWithoutArea",
                         Compound(PathArt("[[0,0],[72,0]]", false), PathArt("[[0,9],[72,9],[36,9]]", false)),
                         "Kontur en az üç köşe içermelidir."},
        TRegionErrorCase{"GroupOfMembersWithoutArea",
                         Group(PathArt("[[0,9],[72,9],[36,9]]", false), PathArt("[[5,5]]", false)),
                         "Konturda geriye katlanan kenar var."}),
    [](const ::testing::TestParamInfo<TRegionErrorCase>& tp) { return std::string(tp.param.Label); });

TEST(ReadRegionTest, MissingOrMistypedMembersFailWithTheReadersText) {
  // In turn: no kind, no points, points that are not an array, a coordinate that is text, and a
  // child without a kind. They are faults of the data and not of the drawing, so the class must be
  // EJsonReadError and not EGeometryError.
  for (const char* art : {R"({"points":[]})", R"({"kind":"path"})", R"({"kind":"path","points":{}})",
                          R"({"kind":"path","points":[[[0,"x"],[0,0],[0,0]],[[1,1],[1,1],[1,1]]]})",
                          R"({"kind":"compound","children":[{"points":[]}]})"}) {
    EXPECT_THROW(ReadRegion(json::parse(art), 0.1, {}), EJsonReadError) << art;
  }
}

TEST_F(DocumentTest, CompoundWithMixedFillRulesNamesThePart) {
  AddDocument(Layer("{kind: 'compound', name: 'Ring', selected: true, children: [" +
                    PathItem("", Square(0, 0, 80), "evenodd: true") + ", " +
                    PathItem("", Square(15, 15, 50), "evenodd: false") + "]}"));
  // The same fault as MixedFillRules above, but read through the document: the part's name and a
  // dash are put in front of the text. The name is that of the selected compound; its member paths
  // have none.
  ExpectFailure<EGeometryError>([&] { Read(); }, "Ring — Bileşik yolun dolgu kuralları uyuşmuyor.");
}

TEST_F(DocumentTest, GeometryErrorsOfTheKernelCarryThePartName) {
  AddDocument(Layer("{kind: 'compound', name: 'Twin', selected: true, children: [" +
                    PathItem("", Square(0, 0, 20), "evenodd: true") + ", " +
                    PathItem("", Square(0, 0, 20), "evenodd: true") + "]}"));
  // Every point of the two equal squares lies inside both, and an even count is outside under the
  // even-odd rule, so no material is left.
  ExpectFailure<EGeometryError>([&] { Read(); }, "Twin — Malzeme bölgesi boş.");
}

TEST_F(DocumentTest, ResolvedPartsSayWhatWasResolvedAndOthersNothing) {
  AddDocument(Layer(PathItem("Bow", "[[0,0],[20,20],[20,0],[0,20]]") + ", " +
                    RectItem("'Plate'", 40, 0, 10, 10, "selected: true") +
                    ", {kind: 'group', name: 'Pair', selected: true, children: [" +
                    PathItem("", Square(0, 40, 10), "") + ", " + PathItem("", Square(10, 50, 10), "") + "]}"));
  // The bow tie crosses itself at (10, 10), which leaves two triangles with a base of 20 and a
  // height of 10: 100 square points each. The two squares of the pair share only the corner (10,
  // 50). The plate between them shows that a correction does not spill over to the next part.
  const auto parts = Read();
  ASSERT_EQ(parts.size(), 3u);
  // The bow tie fills both of its triangles, which meet at one point.
  EXPECT_EQ(parts[0].Correction, "kendini kesen veya kendine değen kontur, doldurduğu alana çevrildi.");
  EXPECT_NEAR(RegionArea(parts[0].Geometry), 200 * k * k, 1e-4);
  EXPECT_EQ(parts[1].Correction, "");
  EXPECT_EQ(parts[2].Correction, "birbirine değen grup üyeleri birleştirildi.");
  // Several corrections are joined with semicolons and share one full stop at the end.
  EXPECT_EQ(CorrectionText(rcOutline | rcCompound | rcMembers),
            "kendini kesen veya kendine değen kontur, doldurduğu alana çevrildi; bileşik yolun kesişen veya birbirine "
            "değen konturları, doldurduğu alana çevrildi; birbirine değen grup üyeleri birleştirildi.");
}

TEST_F(DocumentTest, ProbeShowsTheBuildOnlyWhenThereIsOne) {
  EXPECT_EQ(document.Probe(), "29.0.0 · simulated");
  // The separator has to go together with the missing build, so the bare version is expected.
  Fixture("host.options.build = undefined;");
  EXPECT_EQ(document.Probe(), "29.0.0");
}

TEST_F(DocumentTest, ReadWithoutDocumentFailsBeforeAnyScript) {
  ExpectFailure<Exception>([&] { Read(); }, "Illustrator’da açık belge yok.");
  // The open documents are counted through the application object, so the refusal costs no script
  // call.
  EXPECT_EQ(App->ScriptCalls(), 0);
}

TEST_F(DocumentTest, ScriptFailuresArriveWithTheScriptsTextAndForgetThePreviousRead) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")));
  const auto parts = Read();
  Fixture("app.activeDocument.selection = null;");
  // This text comes from the bridge script, which writes Turkish without its special letters. The
  // messages of the wrapper itself have them, which tells the two sources apart.
  ExpectFailure<Exception>([&] { Read(); }, "Illustrator'da kapali vektorleri secin.");
  EXPECT_TRUE(name.empty());
  // The test still holds the parts of the first reading, but the wrapper must not accept them: the
  // failed read has replaced what it remembered.
  ExpectFailure<Exception>([&] { document.ExportNest(Layout({Place(parts, 0, 0, {10, 10})})); },
                           "Önce seçili vektörleri okuyun.");
}

TEST_F(DocumentTest, CancellationStopsTheReadWithoutThePartName) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 100, 100, "selected: true") + ", " +
                    "{kind: 'group', name: 'G', selected: true, children: [" + RectItem("''", 200, 0, 10, 10) + ", " +
                    RectItem("''", 220, 0, 10, 10) + "]}"));
  // A first read that is never cancelled counts how often the callback is asked. The same document
  // and tolerance are read below, so the same number of questions can be expected there.
  int total = 0;
  Read(0.1, [&] {
    ++total;
    return false;
  });
  // With more than five questions the stops 1, 2, 3, the middle and the last one all lie within
  // the read. Stopping at the last shows that even then the reading is discarded.
  ASSERT_GT(total, 5);
  for (int stopAt : {1, 2, 3, total / 2, total}) {
    int calls = 0;
    // The comparison is >= so that the callback keeps answering yes once the stop is reached.
    ExpectFailure<ENestCancelled>([&] { Read(0.1, [&] { return ++calls >= stopAt; }); }, "İşlem iptal edildi.");
    // The layout is empty too, yet the complaint is about the missing reading: that guard comes
    // first.
    ExpectFailure<Exception>([&] { document.ExportNest(TNestResult{}); }, "Önce seçili vektörleri okuyun.");
  }
}

// Forwards to the simulated application and switches its active document right after every
// script, as a user clicking another document tab during a read would.
class TSwitchingApp final : public platform::IAutomationApp {
 public:
  // Shares ownership of the simulated application with the fixture, so both work on the same
  // documents.
  explicit TSwitchingApp(std::shared_ptr<hostsim::TSimulatedIllustrator> Inner) : FInner(std::move(Inner)) {}
  std::string Version() override { return FInner->Version(); }
  std::int32_t DocumentsCount() override { return FInner->DocumentsCount(); }
  platform::TObjectIdentity ActiveDocumentIdentity() override { return FInner->ActiveDocumentIdentity(); }
  std::string DoJavaScript(const std::string& Code) override {
    // The reply is taken before the switch, so it describes the old document. By the time the
    // caller looks at the active document again, the new one has taken its place.
    std::string reply = FInner->DoJavaScript(Code);
    FInner->RunFixtureScript("host.addDocument({name: 'Other.ai'});");
    return reply;
  }

 private:
  std::shared_ptr<hostsim::TSimulatedIllustrator> FInner;
};

TEST_F(DocumentTest, DocumentSwitchedDuringTheReadIsRejected) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")));
  // A wrapper of its own is needed because the fixture's document member talks to App directly and
  // would not see the switch.
  TIllustratorDocument switching(std::make_shared<TSwitchingApp>(App));
  std::string documentName;
  ExpectFailure<Exception>([&] { switching.ReadSelection(0.1, {}, documentName); },
                           "Aktif belge değişti. Seçimi yeniden okuyun.");
  // The script itself succeeded, but its reply is thrown away as a whole: no name is handed out
  // and no reading is kept for an export.
  EXPECT_TRUE(documentName.empty());
  ExpectFailure<Exception>([&] { switching.ExportNest(TNestResult{}); }, "Önce seçili vektörleri okuyun.");
}

// Answers every script with a fixed text.
class TCannedApp final : public platform::IAutomationApp {
 public:
  explicit TCannedApp(std::string Reply) : FReply(std::move(Reply)) {}
  std::string Version() override { return "29.0"; }
  // One open document, so that a read gets past its first guard and reaches the canned reply.
  std::int32_t DocumentsCount() override { return 1; }
  platform::TObjectIdentity ActiveDocumentIdentity() override { return FIdentity; }
  std::string DoJavaScript(const std::string&) override { return FReply; }

 private:
  std::string FReply;
  // One object for the life of the application, so each question about the active document gets
  // the same identity and the reply is not rejected as coming from another document.
  platform::TObjectIdentity FIdentity = std::make_shared<int>(1);
};

TEST(DocumentReplies, AnythingButAnObjectIsInvalidData) {
  // Text that is not JSON and JSON that is not an object give the same message. The last entry has
  // a trailing comma, which strict JSON does not allow.
  for (const char* reply : {"", "[]", "[{\"version\":\"1\"}]", "null", "\"text\"", "42", "{", "undefined",
                            "{\"version\":\"1\",}"}) {
    TIllustratorDocument document(std::make_shared<TCannedApp>(reply));
    ExpectFailure<Exception>([&] { document.Probe(); }, "Illustrator geçersiz veri döndürdü.");
  }
}

TEST(DocumentReplies, SnapshotThatIsNotAnObjectIsInvalidData) {
  // The snapshot is JSON text inside a JSON string, so it is parsed a second time. The outer reply
  // is valid here and only the inner text, an array, is not an object.
  TIllustratorDocument document(std::make_shared<TCannedApp>(R"({"snapshot":"[1,2]"})"));
  std::string documentName;
  ExpectFailure<Exception>([&] { document.ReadSelection(0.1, {}, documentName); },
                           "Illustrator geçersiz veri döndürdü.");
}

TEST(DocumentReplies, ErrorMemberBecomesTheMessageOnlyWhenItIsText) {
  TIllustratorDocument failing(std::make_shared<TCannedApp>(R"({"error":"Özel \"hata\"\u2028"})"));
  ExpectFailure<Exception>([&] { failing.Probe(); }, "Özel \"hata\"\xE2\x80\xA8");
  // A numeric error member is ignored, and the rest of the reply is used as if it were absent.
  TIllustratorDocument odd(std::make_shared<TCannedApp>(R"({"error":5,"version":"28.1","build":"77"})"));
  EXPECT_EQ(odd.Probe(), "28.1 · 77");
}

TEST(DocumentReplies, MissingOrMistypedMembersFailWithTheReadersText) {
  // The first reply lacks build and the second has a number for version; both members must be
  // text. A host without a build therefore still has to send the member, which the earlier probe
  // test covers.
  for (const char* reply : {R"({"version":"1"})", R"({"version":1,"build":"2"})"}) {
    TIllustratorDocument document(std::make_shared<TCannedApp>(reply));
    EXPECT_THROW(document.Probe(), EJsonReadError) << reply;
  }
  // A snapshot of the wrong type fails in the member reader, unlike a text with the wrong content,
  // which gives the message about invalid data.
  TIllustratorDocument reader(std::make_shared<TCannedApp>(R"({"snapshot":5})"));
  std::string documentName;
  EXPECT_THROW(reader.ReadSelection(0.1, {}, documentName), EJsonReadError);
}

TEST_F(DocumentTest, CallTextIsTheScriptFollowedByOneCall) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")));
  Read();
  // A read sends a single script whose payload is null. LastRequest depends on this same shape:
  // the script, CR LF, then one call ending in ");".
  const std::string expected = BridgeScript() + "\r\nlumarBridge(\"read\",null);";
  EXPECT_EQ(App->LastScript(), expected);
  document.Probe();
  EXPECT_EQ(App->LastScript(), BridgeScript() + "\r\nlumarBridge(\"probe\",null);");
}

TEST_F(DocumentTest, ExportGuardsRunBeforeAnythingIsSent) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")));
  ExpectFailure<Exception>([&] { document.ExportNest(TNestResult{}); }, "Önce seçili vektörleri okuyun.");
  const auto parts = Read();
  // Taken after the read, whose own script is not of interest. Adding the other document below
  // goes through a fixture script, which does not change this count, so equality at the end means
  // that no refused export sent anything.
  const std::int64_t calls = App->ScriptCalls();
  ExpectFailure<Exception>([&] { document.ExportNest(Layout({})); }, "Aktarılacak yerleşim yok.");
  TNestPlacement stray = Place(parts, 0, 0, {0, 0});
  // One past the only part read. Place needs a valid index, so the placement is altered after it
  // is made.
  stray.PartIndex = 1;
  ExpectFailure<Exception>([&] { document.ExportNest(Layout({stray})); },
                           "Yerleşim son okunan parçalara ait değil. Seçimi yeniden okuyun.");
  Fixture("host.addDocument({name: 'Other.ai'});");
  ExpectFailure<Exception>([&] { document.ExportNest(Layout({Place(parts, 0, 0, {0, 0})})); },
                           "Aktif belge değişti. Seçimi yeniden okuyun.");
  EXPECT_EQ(App->ScriptCalls(), calls);
}

TEST_F(DocumentTest, ExportRequestCarriesTheSnapshotLayerSheetAndPlacements) {
  AddDocument(Layer(RectItem("'A'", 10 / k, 20 / k, 30 / k, 15 / k, "selected: true") + ", " +
                    RectItem("'B'", 100 / k, 20 / k, 20 / k, 20 / k, "selected: true") + ", " +
                    RectItem("'C'", 200 / k, 20 / k, 10 / k, 10 / k, "selected: true")));
  // Read straight from the bridge, before the wrapper reads the unchanged document. The export has
  // to send this text back as it is, because the script compares the document with it.
  const std::string expectedSnapshot = Bridge("read")["snapshot"].get<std::string>();
  const auto parts = Read();
  // The placements are in the order 2, 0, 1, so an index that merely followed the position in the
  // list would be noticed. Three different angles and translations do the same for the other
  // members.
  const TNestResult layout =
      Layout({Place(parts, 2, 0, {5, 5}), Place(parts, 0, 90, {50, 5}), Place(parts, 1, 270, {100, 60})}, 280, 190);
  const std::string receipt = document.ExportNest(layout);

  const ordered_json request = LastRequest();
  std::vector<std::string> keys;
  for (const auto& [key, value] : request.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"snapshot", "layer", "width", "height", "placements"}));
  EXPECT_EQ(request["snapshot"].get<std::string>(), expectedSnapshot);
  const std::string layer = request["layer"].get<std::string>();
  // The name is made of a date, a time and eight hexadecimal digits; the digits keep apart layers
  // made within the same second.
  EXPECT_TRUE(std::regex_match(layer, std::regex("NESTING_RESULT_20[0-9]{6}_[0-2][0-9][0-5][0-9][0-6][0-9]_[0-9A-F]{8}")))
      << layer;
  EXPECT_NEAR(request["width"].get<double>(), 280 / k, 1e-9);
  EXPECT_NEAR(request["height"].get<double>(), 190 / k, 1e-9);
  ASSERT_EQ(request["placements"].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const ordered_json& p = request["placements"][i];
    keys.clear();
    for (const auto& [key, value] : p.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"index", "angle", "x", "y", "ox", "oy"}));
    const TNestPlacement& source = layout.Placements[i];
    // Checked apart from the value, because the JSON library treats 2 and 2.0 as equal.
    EXPECT_TRUE(p["index"].is_number_integer());
    EXPECT_EQ(p["index"], source.PartIndex);
    // The angle passes through unchanged, while lengths are converted to points. x and y are where
    // the layout puts the part, and ox and oy are the corner that the reading subtracted. C, for
    // example, was read at (200, 20) mm and goes to (5, 5) on the sheet, so an unturned copy has
    // to give up the first offset before it gets the second.
    EXPECT_EQ(p["angle"].get<double>(), source.Angle);
    EXPECT_NEAR(p["x"].get<double>(), source.Translation.X / k, 1e-9);
    EXPECT_NEAR(p["y"].get<double>(), source.Translation.Y / k, 1e-9);
    EXPECT_NEAR(p["ox"].get<double>(), parts[source.PartIndex].OriginMM.X / k, 1e-9);
    EXPECT_NEAR(p["oy"].get<double>(), parts[source.PartIndex].OriginMM.Y / k, 1e-9);
  }
  EXPECT_EQ(receipt, layer + " · 3 parça");
  // The source layer and the one new layer.
  EXPECT_EQ(App->LayerCount(), 2);
}

TEST_F(DocumentTest, ExportedPartsLandWhereTheLayoutPutsThem) {
  AddDocument(Layer(RectItem("'R'", 37 / k, 12 / k, 100 / k, 50 / k, "selected: true")),
              "artboards: [{rect: [0, 800, 600, 0]}]");
  // Read once, before the ruler origin is moved. The ten exports below rely on this reading
  // staying valid when only the ruler origin changes and when export layers are added.
  const auto parts = Read();
  // Rotations pivot on the ruler origin, which the user may move away from the origin of the
  // coordinates.
  for (const char* origin : {"[0, 0]", "[123.5, -45]"}) {
    SCOPED_TRACE(origin);
    Fixture(std::string("app.activeDocument.rulerOrigin = ") + origin + ";");
    for (double angle : {0.0, 90.0, 180.0, 270.0, 30.0}) {
      SelectSourceOnly("R");
      const TNestPlacement placed = Place(parts, 0, angle, {angle == 90 || angle == 180 ? 60.0 : 5.0, 7});
      const std::string receipt = document.ExportNest(Layout({placed}));
      const std::string layer = receipt.substr(0, receipt.find(" · "));
      const json copy = Bounds(layer, "R");
      const json frame = Bounds(layer, "LEVHA_1");
      const TBoundsD expected = RegionBounds(placed.Geometry);
      // Positions are measured from the left and bottom edges of the sheet frame, so the test does
      // not depend on where the export places the sheet. At angle 0 the translation is (5, 7) mm,
      // and the copy must lie 14.17 points to the right of the frame's edge and 19.84 above it.
      EXPECT_NEAR(copy[0].get<double>() - frame[0].get<double>(), expected.MinX / k, 5e-4) << angle;
      EXPECT_NEAR(copy[3].get<double>() - frame[3].get<double>(), expected.MinY / k, 5e-4) << angle;
      EXPECT_NEAR(copy[2].get<double>() - copy[0].get<double>(), (expected.MaxX - expected.MinX) / k, 5e-4) << angle;
      EXPECT_NEAR(copy[1].get<double>() - copy[3].get<double>(), (expected.MaxY - expected.MinY) / k, 5e-4) << angle;
    }
  }
}

// The group and the compound are one part each although they hold four paths, so indexes 0 and 1
// cover them. The final count of 3 is what was selected at the start: the group, its first member
// and the compound.
TEST_F(DocumentTest, GroupsAndCompoundPathsAreDuplicatedAsTheyAre) {
  AddDocument(Layer("{kind: 'group', name: 'G', selected: true, children: [" +
                    RectItem("''", 0, 0, 10, 10, "selected: true") + ", " +
                    RectItem("''", 20, 0, 10, 10) + "]}, {kind: 'compound', name: 'C', selected: true, children: [" +
                    PathItem("", Square(100, 0, 80), "evenodd: true") + ", " +
                    PathItem("", Square(115, 15, 50), "evenodd: true") + "]}"));
  const auto parts = Read();
  const std::string receipt = document.ExportNest(Layout({Place(parts, 0, 0, {5, 5}), Place(parts, 1, 0, {5, 60})}));
  const std::string layer = receipt.substr(0, receipt.find(" · "));
  EXPECT_EQ(Fixture("var l = app.activeDocument.layers.getByName(" + ScriptString(layer) +
                    "); l.groupItems.getByName('G').pathItems.length + ',' + "
                    "l.compoundPathItems.getByName('C').pathItems.length"),
            "2,2");
  // The copies come out selected like their sources; the export deselects them, members too.
  EXPECT_EQ(Fixture("app.activeDocument.selection.length"), "3");
}

TEST_F(DocumentTest, TwoExportsGiveTwoLayersWithDifferentNames) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")));
  const auto parts = Read();
  const TNestResult layout = Layout({Place(parts, 0, 0, {5, 5})});
  const std::string first = document.ExportNest(layout);
  SelectSourceOnly("A");
  const std::string second = document.ExportNest(layout);
  // Both receipts end in the same count of one part, so a difference can only come from the layer
  // name.
  EXPECT_NE(first, second);
  // The source layer and one layer for each export. Each export layer holds two items: the copy
  // and the sheet frame.
  EXPECT_EQ(App->LayerCount(), 3);
  for (const std::string& receipt : {first, second}) {
    const std::string layer = receipt.substr(0, receipt.find(" · "));
    EXPECT_EQ(Fixture("app.activeDocument.layers.getByName(" + ScriptString(layer) + ").pageItems.length"), "2");
  }
}

TEST_F(DocumentTest, MovedSourceBlocksTheExport) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")));
  const auto parts = Read();
  // One point to the right, after the reading. The wrapper's own guards look at the reading, the
  // layout and the active document, so this is left to the script, which compares the contents
  // with the snapshot.
  Fixture("app.activeDocument.layers[0].pageItems[0].translate(1, 0);");
  ExpectFailure<Exception>([&] { document.ExportNest(Layout({Place(parts, 0, 0, {5, 5})})); },
                           "Kaynak belge, calisma yuzeyi veya secim degisti. Secimi yeniden okuyun.");
  // The script refuses before it creates the result layer, so the document is left with its source
  // layer alone.
  EXPECT_EQ(App->LayerCount(), 1);
}

// Names that hold every character class the request escaping deals with, and attempts to
// close the string literal and run code of their own.
const std::vector<std::string>& HostileNames() {
  // The order matters in one place: the test below also uses entry 6, the first that tries to add
  // a document, as the name of the source layer.
  static const std::vector<std::string> names = {
      "quote \" inside",
      "back\\slash \\\" and \\u0041",
      "solidus / </script> */",
      std::string("controls \x01\x02\b\t\n\f\r\x1F end"),
      "separators \xE2\x80\xA8 and \xE2\x80\xA9",
      "T\xC3\xBCrk\xC3\xA7\xC3\xA9 \xC4\x9F\xC4\xB1\xC5\x9F\xC4\xB0 \xF0\x9F\x98\x80",
      "\"); app.documents.add(); (\"",
      "'); app.documents.add(); ('",
      "\\\"); app.documents.add(); //",
      "\"+app.documents.add()+\"",
  };
  return names;
}

// The parameter tells whether the simulated host gives its items unique ids; without them the
// items have to be found again by other means.
class HostileNamesTest : public DocumentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HostileNamesTest, SurviveReadExportAndComparisonWithNothingElseRunning) {
  if (!GetParam()) Fixture("host.options.uuids = false;");
  std::string children;
  for (std::size_t i = 0; i < HostileNames().size(); ++i) {
    if (i > 0) children += ", ";
    // RectItem pastes its name as source, so these go through ScriptString first. The squares are
    // 10 points wide at steps of 20 and do not touch.
    children += RectItem(ScriptString(HostileNames()[i]), 20.0 * static_cast<double>(i), 0, 10, 10, "selected: true");
  }
  std::string layers = Layer(children, HostileNames()[6]);
  // Empty layers carry the same names, so the name of the source layer occurs twice in the
  // document.
  for (std::size_t i = 0; i < HostileNames().size(); ++i) layers += ", " + Layer("", HostileNames()[i]);
  AddDocument(layers);
  // Shows that building the fixture ran none of the names as code; otherwise the same check after
  // the export would prove nothing.
  ASSERT_EQ(App->DocumentsCount(), 1);

  const std::int64_t before = App->ScriptCalls();
  const auto parts = Read();
  ASSERT_EQ(parts.size(), HostileNames().size());
  for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i].Name, HostileNames()[i]);

  std::vector<TNestPlacement> placements;
  for (std::size_t i = 0; i < parts.size(); ++i)
    placements.push_back(Place(parts, static_cast<int>(i), 0, {5.0 + 10.0 * static_cast<double>(i), 5}));
  const std::string receipt = document.ExportNest(Layout(placements));
  EXPECT_NE(receipt.find(" · " + std::to_string(parts.size()) + " parça"), std::string::npos);
  // One script for the read and one for the export. Code in a name that managed to call
  // app.documents.add() would show in the document count below.
  EXPECT_EQ(App->ScriptCalls(), before + 2);
  EXPECT_EQ(App->DocumentsCount(), 1);

  // After the script, the call is one line of printable ASCII.
  const std::string code = App->LastScript();
  ASSERT_EQ(code.compare(0, BridgeScript().size(), BridgeScript()), 0);
  // Two characters are skipped for the CR LF between the script and the call, which the next line
  // checks.
  const std::string call = code.substr(BridgeScript().size() + 2);
  EXPECT_EQ(code.substr(BridgeScript().size(), 2), "\r\n");
  // Under the older JavaScript rules a raw U+2028 or U+2029 ends the line even inside a string
  // literal, so such characters must travel as escapes. The code is printed through unsigned char
  // so that bytes above 0x7F do not come out negative.
  for (char c : call) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(static_cast<unsigned char>(c));
  EXPECT_EQ(LastRequest()["placements"].size(), parts.size());

  // The duplicates carry the names unchanged.
  const std::string layer = receipt.substr(0, receipt.find(" · "));
  for (const std::string& hostile : HostileNames()) {
    // The comparison runs inside the host with ===, so the name is not altered on its way back to
    // the test.
    EXPECT_EQ(Fixture("app.activeDocument.layers.getByName(" + ScriptString(layer) + ").pageItems.getByName(" +
                      ScriptString(hostile) + ").name === " + ScriptString(hostile)),
              "true");
  }
}

// Bool() runs each test with false and with true, and the function below turns these into readable
// endings for the test names.
INSTANTIATE_TEST_SUITE_P(Keys, HostileNamesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& tp) {
                           return std::string(tp.param ? "UniqueIds" : "Locators");
                         });

}  // namespace
}  // namespace lumar::testing
