// The bridge script run inside the simulated Illustrator, called exactly as the program calls
// it: probe, read and export, every error text, and what a call leaves behind.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "IllustratorFixtures.h"
#include "hostsim/uNumberText.h"
#include "illustrator/uIllustratorDocumentPayload.h"

namespace lumar::testing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Returns script source for one layer. Both arguments are pasted in unescaped, so a quote in Name
// would end the literal early. Callers join several children with ", ", and an empty Children
// gives an empty layer.
std::string Layer(const std::string& Children, const std::string& Name = "Layer 1") {
  return "{kind: 'layer', name: '" + Name + "', children: [" + Children + "]}";
}

// A path wrapped in Levels groups; the outermost group is selected and named "D".
std::string Nested(int Levels) {
  std::string item = RectItem("'inner'", 0, 0, 10, 10);
  // Wraps from the inside out, so the last round, level 1, makes the outermost group. Nested(3)
  // gives D, then g, then g, then the path. Only D is selected, so the whole chain is read as one
  // part.
  for (int level = Levels; level >= 1; --level) {
    item = "{kind: 'group', name: '" + std::string(level == 1 ? "D" : "g") + "'" +
           (level == 1 ? ", selected: true" : "") + ", children: [" + item + "]}";
  }
  return item;
}

class BridgeTest : public TSimulatedHostTest {};

TEST_F(BridgeTest, ProbeNeedsNoDocumentAndReportsVersionAndBuild) {
  json reply = Bridge("probe");
  EXPECT_EQ(reply, json::parse(R"({"version":"29.0.0","build":"simulated"})"));
  // An undefined build must arrive as the text "undefined". JSON serialization drops undefined
  // members, so the value has to become a string first.
  Fixture("host.options.build = undefined;");
  reply = Bridge("probe");
  EXPECT_EQ(reply["build"], "undefined");
}

TEST_F(BridgeTest, EveryDocumentActionFailsWithoutADocument) {
  // Even the unknown action "something" gets the no-document text, so the document check has to
  // come before the action name is looked at.
  for (const char* action : {"read", "export", "something"}) {
    EXPECT_EQ(BridgeError(action), "Illustrator'da acik belge yok.") << action;
  }
}

TEST_F(BridgeTest, UnknownActionIsRejected) {
  // An open document with a valid selection rules out the other errors, which leaves the action
  // name as the only reason to fail.
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")));
  EXPECT_EQ(BridgeError("nest"), "Bilinmeyen Illustrator islemi.");
  // Action names are matched by case: "Read" is not "read".
  EXPECT_EQ(BridgeError("Read"), "Bilinmeyen Illustrator islemi.");
}

struct TReadErrorCase {
  // Label becomes the last part of the test name, so it must be unique in the list and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* Label;
  std::string Layers;
  std::string Options;
  std::string Expected;
};

// GoogleTest finds this through argument-dependent lookup and prints the label on failure. Without
// it the parameter would be dumped as raw bytes, so it must stay in the same namespace as the
// struct.
std::ostream& operator<<(std::ostream& Out, const TReadErrorCase& Case) { return Out << Case.Label; }

class BridgeReadErrors : public TSimulatedHostTest, public ::testing::WithParamInterface<TReadErrorCase> {};

TEST_P(BridgeReadErrors, ReportTheScriptText) {
  AddDocument(GetParam().Layers, GetParam().Options);
  // Taken after the document is built, so the comparison at the end covers the failed read alone:
  // an error must leave the document as it was.
  const std::string before = App->DocumentState();
  EXPECT_EQ(BridgeError("read"), GetParam().Expected);
  EXPECT_EQ(App->DocumentState(), before);
}

const std::string kSquare = "[[0, 0], [10, 0], [10, 10], [0, 10]]";

// An error below a compound path or group is reported under the selected item's name: a hidden
// child of G gives "G - ...". An unnamed item is called by its one-based place in the selection,
// hence "Parca 2" for the second. The empty selection, the large canvas and the non-finite number
// carry no item name. Text editing gives the same message as an empty selection, although an item
// is selected. GroupDepth33 is one level past what ThirtyTwoGroupLevelsBelowTheSelectedItemAreRead
// accepts.
INSTANTIATE_TEST_SUITE_P(
    Texts, BridgeReadErrors,
    ::testing::Values(
        TReadErrorCase{"NothingSelected", Layer(RectItem("'A'", 0, 0, 10, 10)), "",
                       "Illustrator'da kapali vektorleri secin."},
        TReadErrorCase{"TextBeingEdited", Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")),
                       "editingText: 'Lumar'", "Illustrator'da kapali vektorleri secin."},
        TReadErrorCase{"LargeCanvas", Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")), "scaleFactor: 10",
                       "Buyuk tuval henuz desteklenmiyor."},
        TReadErrorCase{"Hidden", Layer(RectItem("'P'", 0, 0, 10, 10, "selected: true, hidden: true")), "",
                       "P - Gizli veya kilitli nesne."},
        TReadErrorCase{"Locked", Layer(RectItem("'P'", 0, 0, 10, 10, "selected: true, locked: true")), "",
                       "P - Gizli veya kilitli nesne."},
        TReadErrorCase{"OpenPath", Layer(RectItem("'P'", 0, 0, 10, 10, "selected: true, closed: false")), "",
                       "P - Yol kapali olmali ve kilavuz ya da kirpma yolu olmamali."},
        TReadErrorCase{"Guide", Layer(RectItem("'P'", 0, 0, 10, 10, "selected: true, guides: true")), "",
                       "P - Yol kapali olmali ve kilavuz ya da kirpma yolu olmamali."},
        TReadErrorCase{"ClippingPath", Layer(RectItem("'P'", 0, 0, 10, 10, "selected: true, clipping: true")), "",
                       "P - Yol kapali olmali ve kilavuz ya da kirpma yolu olmamali."},
        TReadErrorCase{"EmptyCompound", Layer("{kind: 'compound', name: 'C', selected: true, children: []}"), "",
                       "C - Bilesik yol bos."},
        TReadErrorCase{"LockedSecondSubPath",
                       Layer("{kind: 'compound', name: 'C', selected: true, children: [" + RectItem("''", 0, 0, 10, 10) +
                             ", " + RectItem("''", 2, 2, 2, 2, "locked: true") + "]}"),
                       "", "C - Gizli veya kilitli nesne."},
        TReadErrorCase{"EmptyGroup", Layer("{kind: 'group', name: 'G', selected: true, children: []}"), "",
                       "G - Grup bos."},
        TReadErrorCase{"GroupOfEmptyGroups",
                       Layer("{kind: 'group', name: 'G', selected: true, children: [{kind: 'group', children: []}]}"),
                       "", "G - Grupta kapali yol yok."},
        TReadErrorCase{"ClippedGroup",
                       Layer("{kind: 'group', name: 'G', selected: true, clipped: true, children: [" +
                             RectItem("''", 0, 0, 10, 10, "clipping: true") + ", " + RectItem("''", 0, 0, 5, 5) + "]}"),
                       "", "G - Kirpma maskeli grup."},
        TReadErrorCase{"HiddenInsideGroup",
                       Layer("{kind: 'group', name: 'G', selected: true, children: [" + RectItem("''", 0, 0, 10, 10) +
                             ", " + RectItem("''", 20, 0, 10, 10, "hidden: true") + "]}"),
                       "", "G - Gizli veya kilitli nesne."},
        TReadErrorCase{"UnsupportedType",
                       Layer("{kind: 'other', typename: 'TextFrame', name: 'T', selected: true, bounds: [0, 10, 10, 0]}"),
                       "", "T - Desteklenmeyen nesne: TextFrame"},
        TReadErrorCase{"UnnamedItemUsesItsSelectionPosition",
                       Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true") + ", " +
                             RectItem("''", 20, 0, 10, 10, "selected: true, closed: false")),
                       "", "Parca 2 - Yol kapali olmali ve kilavuz ya da kirpma yolu olmamali."},
        TReadErrorCase{"GroupDepth33", Layer(Nested(33)), "", "D - Grup derinligi siniri asildi."},
        TReadErrorCase{"NonFiniteCoordinate",
                       Layer("{kind: 'path', name: 'N', selected: true, points: [[0, 0], [NaN, 0], [10, 10]]}"), "",
                       "Gecersiz sayisal deger."}),
    [](const ::testing::TestParamInfo<TReadErrorCase>& tp) { return std::string(tp.param.Label); });

TEST_F(BridgeTest, EmptyGroupsInsideASelectedGroupAreLeftOut) {
  // The path stands between an empty group and a group that holds nothing but an empty one, so
  // pruning has to work at more than one depth. Without the path, G would fail as in the
  // GroupOfEmptyGroups case.
  AddDocument(Layer("{kind: 'group', name: 'G', selected: true, children: [{kind: 'group', children: []}, " +
                    RectItem("''", 0, 0, 10, 10) + ", {kind: 'group', children: [{kind: 'group', children: []}]}]}"));
  const json reply = Bridge("read");
  // Must stop the test here when the read failed: operator[] on a const json object has no defined
  // result for a missing key. The dump shows the error reply instead.
  ASSERT_TRUE(reply.contains("snapshot")) << reply.dump();
  // The snapshot is JSON text inside the JSON reply, so it is parsed a second time.
  const json art = json::parse(reply["snapshot"].get<std::string>())["parts"][0]["geometry"];
  ASSERT_EQ(art["kind"], "group");
  ASSERT_EQ(art["children"].size(), 1u);
  EXPECT_EQ(art["children"][0]["kind"], "path");
}

TEST_F(BridgeTest, ThirtyTwoGroupLevelsBelowTheSelectedItemAreRead) {
  // The 32 levels include the selected group D itself. One more level is the GroupDepth33 error.
  AddDocument(Layer(Nested(32)));
  const json reply = Bridge("read");
  ASSERT_TRUE(reply.contains("snapshot")) << reply.dump();
  json art = json::parse(reply["snapshot"].get<std::string>())["parts"][0]["geometry"];
  int depth = 0;
  while (art["kind"] == "group") {
    // The json assignment takes its argument by value, so the child is copied before the parent
    // that holds it is replaced.
    art = art["children"][0];
    ++depth;
  }
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(art["kind"], "path");
}

TEST_F(BridgeTest, SnapshotMembersComeInTheirFixedOrder) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true, evenodd: true")),
              "artboards: [{rect: [0, 500, 400, 0]}, {rect: [500, 600, 900, 100]}], activeArtboard: 1");
  const json reply = Bridge("read");
  ASSERT_TRUE(reply.contains("snapshot")) << reply.dump();
  // ordered_json keeps members in the order of the text. Plain json sorts them by key, giving
  // board, document, parts, path, rect, and would hide a changed order.
  const ordered_json snapshot = ordered_json::parse(reply["snapshot"].get<std::string>());
  std::vector<std::string> keys;
  for (const auto& [key, value] : snapshot.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"document", "path", "board", "rect", "parts"}));
  EXPECT_EQ(snapshot["document"], "Test.ai");
  // A document that was never given a file has an empty path, not a missing member.
  EXPECT_EQ(snapshot["path"], "");
  // The board is the zero-based index of the active artboard, and rect is that artboard's own
  // rectangle, here the second one.
  EXPECT_EQ(snapshot["board"], 1);
  EXPECT_EQ(snapshot["rect"], ordered_json::parse("[500,600,900,100]"));
  const ordered_json& part = snapshot["parts"][0];
  keys.clear();
  for (const auto& [key, value] : part.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "key", "geometry"}));
  // With unique ids switched on, the key is a single string.
  // WithoutUniqueIdsTheKeyIsTheWayUpToTheDocument shows the array used otherwise.
  EXPECT_TRUE(part["key"].is_string());
  keys.clear();
  for (const auto& [key, value] : part["geometry"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "evenodd", "points"}));
  EXPECT_EQ(part["geometry"]["evenodd"], true);
  // Each point: anchor, left handle, right handle.
  EXPECT_EQ(part["geometry"]["points"][0], ordered_json::parse("[[0,10],[0,10],[0,10]]"));
}

TEST_F(BridgeTest, SavedDocumentReportsItsPath) {
  // Escaped twice: four backslashes here are two in the script text and one in the model. The
  // snapshot's JSON escaping is undone by the parse below.
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true")), "file: 'C:\\\\Work\\\\Parts.ai'");
  const json snapshot = json::parse(Bridge("read")["snapshot"].get<std::string>());
  EXPECT_EQ(snapshot["path"], "C:\\Work\\Parts.ai");
}

TEST_F(BridgeTest, PartsFollowSelectionOrderAndUnnamedOnesTakeTheirPosition) {
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10, "selected: true") + ", " +
                    RectItem("'B'", 20, 0, 10, 10, "selected: true") + ", " +
                    RectItem("'C'", 40, 0, 10, 10, "selected: true") + ", " +
                    RectItem("''", 60, 0, 10, 10, "selected: true")));
  const json snapshot = json::parse(Bridge("read")["snapshot"].get<std::string>());
  std::vector<std::string> names;
  for (const json& part : snapshot["parts"]) names.push_back(part["name"]);
  // The number is the place in the whole selection, not a count of the unnamed items: the first
  // unnamed one is fourth, so it is "Parca 4" and not "Parca 1".
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Parca 4"}));
}

// Selected items below a selected group belong to it, with or without unique ids (which the
// script uses to find selected ancestors quickly); selected items in unselected groups are
// parts of their own.
TEST_F(BridgeTest, SelectedItemsInsideASelectedGroupBelongToIt) {
  for (const bool ids : {true, false}) {
    SCOPED_TRACE(ids ? "unique ids" : "no unique ids");
    // Each round starts with a new host, so neither the document nor the options of the round
    // before carry over.
    App = std::make_shared<hostsim::TSimulatedIllustrator>();
    if (!ids) Fixture("host.options.uuids = false;");
    AddDocument(Layer("{kind: 'group', name: 'G', selected: true, children: [" +
                      RectItem("'child'", 0, 0, 10, 10, "selected: true") + ", " +
                      "{kind: 'group', name: 'inner', children: [" + RectItem("'deep'", 20, 0, 10, 10, "selected: true") +
                      "]}]}, {kind: 'group', name: 'H', children: [" + RectItem("'alone'", 40, 0, 10, 10, "selected: true") +
                      "]}"));
    const json snapshot = json::parse(Bridge("read")["snapshot"].get<std::string>());
    std::vector<std::string> names;
    for (const json& part : snapshot["parts"]) names.push_back(part["name"]);
    // Sorted so that the check covers which parts exist and not the order in which the host lists
    // nested items.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"G", "alone"}));
    for (const json& part : snapshot["parts"]) {
      if (part["name"] == "G") {
        // The two children are the path 'child' and the group 'inner'. 'deep' stays inside
        // 'inner': its own selection neither lifts it out nor adds it a second time.
        EXPECT_EQ(part["geometry"]["children"].size(), 2u);
      }
    }
  }
}

TEST_F(BridgeTest, WithoutUniqueIdsTheKeyIsTheWayUpToTheDocument) {
  Fixture("host.options.uuids = false;");
  // Both layers have the same name, so the name alone cannot tell them apart and the number in the
  // layer's entry has to.
  AddDocument(Layer(RectItem("'A'", 0, 0, 10, 10), "Same") + ", " +
              Layer("{kind: 'group', name: 'G', children: [" + RectItem("'B'", 0, 0, 10, 10) +
                        ", {kind: 'compound', name: 'C', selected: true, children: [" + RectItem("''", 30, 0, 10, 10) +
                        "]}]}",
                    "Same"));
  const json snapshot = json::parse(Bridge("read")["snapshot"].get<std::string>());
  // Each entry is type, number and name, running from the item up to its layer. C has number 1
  // because the path B stands before it in G, and G has 0 as the first item of its layer.
  EXPECT_EQ(snapshot["parts"][0]["key"],
            json::parse(R"([["CompoundPathItem",1,"C"],["GroupItem",0,"G"],["Layer",1,"Same"]])"));
}

// Coordinates with full 53-bit mantissas, made in the script as mantissa × 2^exponent from
// integer literals so that the model holds exactly the doubles computed here.
struct TExactDocument {
  std::vector<std::vector<double>> Parts;  // per part: x, y of anchor, left and right handle per point
  // Script text that builds the same parts in the model. It must be run through Fixture before a
  // read.
  std::string Script;
};

TExactDocument ExactDocument(int Parts, int Points) {
  // A fixed seed gives the same document on every run, and the standard defines this generator's
  // output exactly, so a failure can be repeated on any platform.
  std::mt19937_64 random(7);
  TExactDocument document;
  std::string values;
  for (int part = 0; part < Parts; ++part) {
    document.Parts.emplace_back();
    for (int i = 0; i < Points * 6; ++i) {
      // The shift leaves 53 random bits, the most a double holds without rounding. Mantissa,
      // exponent and sign are drawn in separate statements because the order of calls within one
      // expression may differ between compilers.
      const std::uint64_t mantissa = random() >> 11;
      // Exponents run from -33 to -72. With a mantissa below 2^53, magnitudes stay under 2^20,
      // about a million, and go down to tiny fractions with long decimal forms.
      const int exponent = -33 - static_cast<int>(random() % 40);
      const bool negative = random() % 2 == 1;
      // Scaling by a power of two only changes the exponent here, so the product is exact and can
      // be compared with ==.
      document.Parts.back().push_back((negative ? -1.0 : 1.0) * std::ldexp(static_cast<double>(mantissa), exponent));
      if (!values.empty()) values += ',';
      // Four integers per coordinate: high part, low 32 bits, exponent, sign flag. A mantissa of
      // 2^32 + 5 is written as 1,5 and put together again as 1 * 4294967296 + 5. No decimal
      // fraction passes through the script parser, so none can be rounded there.
      values += std::to_string(mantissa >> 32) + ',' + std::to_string(mantissa & 0xFFFFFFFFu) + ',' +
                std::to_string(exponent) + (negative ? ",1" : ",0");
    }
  }
  // next() consumes four integers per call, and script array elements are evaluated from left to
  // right, so the numbers land in the same order as in Parts: anchor, left handle, right handle,
  // each x before y. Changing the order on one side breaks the match with the other.
  document.Script = "var v = [" + values + "], k = 0, parts = " + std::to_string(Parts) + ", points = " +
                    std::to_string(Points) + R"(;
function next() { var x = (v[k + 3] ? -1 : 1) * (v[k] * 4294967296 + v[k + 1]) * Math.pow(2, v[k + 2]); k += 4; return x; }
host.addDocument({name: 'Exact.ai'});
for (var p = 0; p < parts; p++) {
  var pts = [];
  for (var i = 0; i < points; i++) pts.push([[next(), next()], [next(), next()], [next(), next()]]);
  host.build(null, {kind: 'path', name: 'P' + p, selected: true, points: pts}, true);
})";
  return document;
}

// Thousands of points: each coordinate reads back as exactly the model's number, written as
// the engine writes numbers, pair after pair.
TEST_F(BridgeTest, ManyPartsAreReadWithEveryCoordinateExact) {
  // 150 parts of 24 points with six numbers each make 21600 coordinates.
  const TExactDocument document = ExactDocument(150, 24);
  Fixture(document.Script);
  const json reply = Bridge("read");
  // The message is cut because the whole reply for this many points would flood the log.
  ASSERT_TRUE(reply.contains("snapshot")) << reply.dump().substr(0, 300);
  const std::string text = reply["snapshot"].get<std::string>();
  const json snapshot = json::parse(text);
  ASSERT_EQ(snapshot["parts"].size(), document.Parts.size());
  for (std::size_t part = 0; part < document.Parts.size(); ++part) {
    const json& read = snapshot["parts"][part];
    ASSERT_EQ(read["name"], "P" + std::to_string(part));
    const std::vector<double>& expected = document.Parts[part];
    // The expected text is rebuilt beside the numeric check, because different decimal spellings
    // can parse to the same double and only the text shows which one was written.
    std::string points = "\"points\":[";
    for (std::size_t i = 0; i < expected.size(); i += 6) {
      const json& point = read["geometry"]["points"][i / 6];
      // k / 2 picks anchor, left or right handle and k % 2 picks x or y: k = 3 is the y of the
      // left handle. The comparison is exact, and ASSERT stops at the first mismatch instead of
      // reporting thousands.
      for (std::size_t k = 0; k < 6; ++k) ASSERT_EQ(point[k / 2][k % 2].get<double>(), expected[i + k]) << part;
      if (i) points += ',';
      points += "[[" + hostsim::NumberText(expected[i]) + "," +
                hostsim::NumberText(expected[i + 1]) + "],[" + hostsim::NumberText(expected[i + 2]) + "," +
                hostsim::NumberText(expected[i + 3]) + "],[" + hostsim::NumberText(expected[i + 4]) + "," +
                hostsim::NumberText(expected[i + 5]) + "]]";
    }
    // The closing "]}" makes sure that no further point follows and that points is the last member
    // of the geometry.
    ASSERT_NE(text.find(points + "]}"), std::string::npos) << part;
  }
}

// Reads, then exports Placements (JSON array text) with the snapshot just read.
class BridgeExportTest : public TSimulatedHostTest {
 protected:
  // Kept as the exact text received and sent back unchanged in the request, since export checks it
  // against the current document.
  std::string snapshot;

  // Returns nothing because ASSERT_TRUE needs a void function, so the result goes into the member.
  // Call it before Request, which would otherwise send an empty snapshot.
  void Read() {
    const json reply = Bridge("read");
    ASSERT_TRUE(reply.contains("snapshot")) << reply.dump();
    snapshot = reply["snapshot"].get<std::string>();
  }

  // Placements must be valid JSON, or the parse throws. The default frame of 200 by 100 points is
  // the one the position checks of the single-part tests count on.
  std::string Request(const std::string& Placements, const std::string& LayerName = "RESULT", double Width = 200,
                      double Height = 100) {
    ordered_json request = ordered_json::object();
    request["snapshot"] = snapshot;
    request["layer"] = LayerName;
    request["width"] = Width;
    request["height"] = Height;
    request["placements"] = ordered_json::parse(Placements);
    return WritePayload(request);
  }

  // The value of the script's last expression comes back as text and must itself be valid JSON,
  // which is why Bounds puts the brackets around its joined numbers.
  json Js(const std::string& Expression) { return json::parse(Fixture(Expression)); }

  // [left, top, right, bottom] of a named item in the named layer, through the model.
  json Bounds(const std::string& LayerName, const std::string& Item) {
    const std::string code = "var b = app.activeDocument.layers.getByName('" + LayerName +
                             "').pageItems.getByName('" + Item + "').geometricBounds; '[' + b.join(',') + ']'";
    return Js(code);
  }
};

TEST_F(BridgeExportTest, WritesFrameAndTurnedDuplicatesAndRestoresTheActiveLayer) {
  // Source: 30 x 10 pt rectangle with its lower-left corner at (40, 50); artboard right 400, top 500.
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true"), "Parts") + ", " + Layer("", "Back"),
              "artboards: [{rect: [0, 500, 400, 0]}]");
  // Makes the lower layer active, so a restored active layer can be told from one that is merely
  // the first in the list.
  Fixture("app.activeDocument.activeLayer = app.activeDocument.layers[1];");
  Read();
  const std::string before = App->DocumentState();
  // ox and oy name the point of the source that the part turns about, and x and y say where that
  // point lands, measured from the frame's lower-left corner.
  const json reply = Bridge("export", Request(R"([{"index":0,"angle":90,"x":0,"y":0,"ox":40,"oy":50}])"));
  ASSERT_EQ(reply, json::parse(R"({"layer":"RESULT","count":1})"));

  EXPECT_EQ(App->LayerCount(), 3);
  EXPECT_EQ(Fixture("app.activeDocument.activeLayer.name"), "Back");
  // The frame starts 20 mm right of the artboard, 20 * 72 / 25.4 = 56.69 points, so cx is 456.69.
  // Its top is level with the artboard's top, which puts the lower edge at 500 - 100 = 400.
  const double cx = 400 + 20 * 72 / 25.4, cy = 500 - 100;
  const json frame = Bounds("RESULT", "LEVHA_1");
  EXPECT_NEAR(frame[0].get<double>(), cx, 1e-9);
  EXPECT_NEAR(frame[1].get<double>(), 500, 1e-9);
  EXPECT_NEAR(frame[2].get<double>(), cx + 200, 1e-9);
  EXPECT_NEAR(frame[3].get<double>(), cy, 1e-9);
  EXPECT_EQ(Fixture("var f = app.activeDocument.layers.getByName('RESULT').pathItems.getByName('LEVHA_1');"
                    " f.filled + ',' + f.stroked"),
            "false,true");
  // Turned a quarter counter-clockwise about (40, 50), which lands on the frame corner.
  const json copy = Bounds("RESULT", "R");
  // A quarter turn maps an offset (dx, dy) to (-dy, dx). The 30 by 10 rectangle thus covers -10 to
  // 0 across and 0 to 30 up from the corner, which places it left of the frame's edge.
  EXPECT_NEAR(copy[0].get<double>(), cx - 10, 1e-9);
  EXPECT_NEAR(copy[1].get<double>(), cy + 30, 1e-9);
  EXPECT_NEAR(copy[2].get<double>(), cx, 1e-9);
  EXPECT_NEAR(copy[3].get<double>(), cy, 1e-9);

  // The source layers are exactly as before; the new layer sits on top.
  json now = json::parse(App->DocumentState())["documents"][0]["layers"];
  json then = json::parse(before)["documents"][0]["layers"];
  // Dropping the first entry removes the new layer. What remains must match the old list in
  // content and order, so this also proves that the layer was added on top.
  now.erase(now.begin());
  EXPECT_EQ(now, then);
}

// Every part of a large selection, turned by a quarter turn or more, lands exactly where the
// placement puts it: each anchor as the transformation maps it.
TEST_F(BridgeExportTest, ManyPlacementsMoveEveryPointOfEveryPart) {
  const int parts = 150, points = 24;
  const TExactDocument document = ExactDocument(parts, points);
  Fixture(document.Script);
  Read();
  std::string placements = "[";
  for (int i = 0; i < parts; ++i) {
    // Angles cycle through 0, 90, 180 and 270. The fractions are appended as text to whole
    // numbers: part 9 gets angle 90, x 90.5 and y 2.25, all of which a double holds exactly.
    placements += std::string(i ? "," : "") + "{\"index\":" + std::to_string(i) + ",\"angle\":" +
                  std::to_string(90 * (i % 4)) + ",\"x\":" + std::to_string(i * 10) + ".5,\"y\":" +
                  std::to_string(i % 7) + ".25,\"ox\":-3.5,\"oy\":12}";
  }
  const json reply = Bridge("export", Request(placements + "]", "RESULT", 5000, 3000));
  ASSERT_EQ(reply["count"], parts) << reply.dump();

  // Anchors of the copies, part after part, from the model (document coordinates, y up).
  const std::string anchors = Fixture(
      "var l = app.activeDocument.layers.getByName('RESULT'), out = [];"
      "for (var p = 0; p < " + std::to_string(parts) + "; p++) {"
      "  var pts = l.pathItems.getByName('P' + p).pathPoints;"
      "  for (var i = 0; i < pts.length; i++) out.push(pts[i].anchor[0], pts[i].anchor[1]);"
      "}"
      "out.join(' ')");
  // The anchors come as one list separated by spaces, x before y, which the stream reads back in
  // the order the loops below expect.
  std::istringstream numbers(anchors);
  const double frameX = 612 + 20.0 * 72 / 25.4, frameY = 792 - 3000;  // default artboard [0, 792, 612, 0]
  for (int part = 0; part < parts; ++part) {
    // The cosine of a quarter turn comes out near 6e-17 and not as zero, and neighbouring doubles
    // close to 2^20 are about 1e-10 apart. That is why positions are compared within 1e-9 and not
    // exactly.
    const double theta = 90.0 * (part % 4) * M_PI / 180, c = std::cos(theta), s = std::sin(theta);
    // The shift is the target point minus the turned reference point, so that (-3.5, 12) itself
    // lands on the target. For part 1, turned by 90, the reference becomes (-12, -3.5), which
    // gives tx = frameX + 10.5 + 12 and ty = frameY + 1.25 + 3.5.
    const double tx = frameX + (part * 10 + 0.5) - (c * -3.5 - s * 12);
    const double ty = frameY + (part % 7 + 0.25) - (s * -3.5 + c * 12);
    for (int i = 0; i < points; ++i) {
      // Each point takes six values, of which the first two are the anchor. The handles are not
      // compared here.
      const double x = document.Parts[part][6 * i], y = document.Parts[part][6 * i + 1];
      double movedX = 0, movedY = 0;
      ASSERT_TRUE(numbers >> movedX >> movedY) << part;
      EXPECT_NEAR(movedX, c * x - s * y + tx, 1e-9) << part << ":" << i;
      EXPECT_NEAR(movedY, s * x + c * y + ty, 1e-9) << part << ":" << i;
    }
  }
}

TEST_F(BridgeExportTest, ChangedSnapshotFailsBeforeAnythingIsWritten) {
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true")));
  Read();
  // A move of one point after the read is enough to make the snapshot stale.
  Fixture("app.activeDocument.layers[0].pageItems[0].translate(1, 0);");
  // Taken after the move, so any difference found later comes from the export.
  const std::string before = App->DocumentState();
  EXPECT_EQ(BridgeError("export", Request(R"([{"index":0,"angle":0,"x":0,"y":0,"ox":40,"oy":50}])")),
            "Kaynak belge, calisma yuzeyi veya secim degisti. Secimi yeniden okuyun.");
  EXPECT_EQ(App->DocumentState(), before);
}

TEST_F(BridgeExportTest, ChangedSelectionOrArtboardFailsToo) {
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true") + ", " + RectItem("'S'", 0, 0, 5, 5)),
              "artboards: [{rect: [0, 500, 400, 0]}, {rect: [500, 500, 900, 0]}]");
  Read();
  const std::string placements = R"([{"index":0,"angle":0,"x":0,"y":0,"ox":40,"oy":50}])";
  // Only the active artboard changes here; the part and the selection are still as they were read.
  Fixture("app.activeDocument.artboards.setActiveArtboardIndex(1);");
  EXPECT_EQ(BridgeError("export", Request(placements)),
            "Kaynak belge, calisma yuzeyi veya secim degisti. Secimi yeniden okuyun.");
  // The artboard is set back first, so this second failure can only come from the added selection.
  Fixture("app.activeDocument.artboards.setActiveArtboardIndex(0);"
          "app.activeDocument.layers[0].pageItems.getByName('S').selected = true;");
  EXPECT_EQ(BridgeError("export", Request(placements)),
            "Kaynak belge, calisma yuzeyi veya secim degisti. Secimi yeniden okuyun.");
  // Neither rejected export left a result layer behind.
  EXPECT_EQ(App->LayerCount(), 1);
}

TEST_F(BridgeExportTest, ALayerAddedBetweenReadAndExportKeepsEveryKey) {
  Fixture("host.options.uuids = false;");
  // Two layers share a name and there are no unique ids, so the key has to tell the layers apart
  // by number.
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true"), "Parts") + ", " + Layer("", "Parts"));
  Read();
  // The new layer goes on top and moves the source layer from position 0 to 1. The export still
  // accepts the snapshot, so the layer number in a key must not be the plain position among all
  // layers.
  Fixture("app.activeDocument.layers.add().name = 'Notes';");
  const json reply = Bridge("export", Request(R"([{"index":0,"angle":0,"x":0,"y":0,"ox":40,"oy":50}])"));
  EXPECT_EQ(reply["count"], 1) << reply.dump();
}

// A failure anywhere after the new layer exists leaves the document exactly as it was.
struct TInjectedFault {
  const char* Operation;
  // Counted from one: with 3, the first two calls of the operation succeed and the third fails.
  int Nth;
};

std::ostream& operator<<(std::ostream& Out, const TInjectedFault& Case) { return Out << Case.Operation << " #" << Case.Nth; }

class BridgeExportFaults : public BridgeExportTest, public ::testing::WithParamInterface<TInjectedFault> {};

TEST_P(BridgeExportFaults, LeaveNoTrace) {
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true") + ", " +
                    "{kind: 'group', name: 'G', selected: true, children: [" + RectItem("''", 100, 0, 10, 10) + ", " +
                    RectItem("''", 120, 0, 10, 10) + "]}") +
              ", " + Layer("", "Back"));
  // The coordinate system and the active layer are both moved away from their usual values, so a
  // cleanup that resets them to defaults instead of restoring them would be noticed.
  Fixture("app.coordinateSystem = CoordinateSystem.ARTBOARDCOORDINATESYSTEM;"
          "app.activeDocument.activeLayer = app.activeDocument.layers[1];");
  Read();
  // Recorded after the read and before the fault is set, so it describes the document as the
  // export finds it.
  const std::string before = App->DocumentState();
  App->InjectFault(GetParam().Operation, GetParam().Nth, "Simulated failure");
  // Part 0 is placed twice with part 1 in between, so there is a third duplicate and a third
  // transform to fail, when earlier copies already stand in the new layer.
  const std::string error = BridgeError(
      "export", Request(R"([{"index":0,"angle":0,"x":0,"y":0,"ox":40,"oy":50},)"
                        R"({"index":1,"angle":90,"x":50,"y":0,"ox":100,"oy":0},)"
                        R"({"index":0,"angle":180,"x":100,"y":0,"ox":40,"oy":50}])"));
  // The text must be the host's own message with nothing added, which also shows that the cleanup
  // itself reported no error.
  EXPECT_EQ(error, "Simulated failure");
  EXPECT_EQ(App->DocumentState(), before);
  EXPECT_EQ(CoordinateSystem(), "CoordinateSystem.ARTBOARDCOORDINATESYSTEM");
}

// The faults follow the export from adding the layer to the last transform. Each tested number
// must really be reached: if the script makes fewer calls of an operation, no error comes back and
// the case fails.
INSTANTIATE_TEST_SUITE_P(Steps, BridgeExportFaults,
                         ::testing::Values(TInjectedFault{"layers.add", 1}, TInjectedFault{"name", 1},
                                           TInjectedFault{"rectangle", 1}, TInjectedFault{"name", 2},
                                           TInjectedFault{"filled", 1}, TInjectedFault{"stroked", 1},
                                           TInjectedFault{"duplicate", 1}, TInjectedFault{"duplicate", 3},
                                           TInjectedFault{"transform", 1}, TInjectedFault{"transform", 2},
                                           TInjectedFault{"transform", 3}),
                         [](const ::testing::TestParamInfo<TInjectedFault>& tp) {
                           std::string name = tp.param.Operation;
                           for (char& c : name) {
                             // Test names may hold only letters, digits and underscores, so
                             // "layers.add" with 1 becomes "layers_add_1".
                             if (c == '.') c = '_';
                           }
                           return name + "_" + std::to_string(tp.param.Nth);
                         });

TEST_F(BridgeExportTest, FailedCleanupIsReportedAfterTheFirstFailure) {
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true"), "Parts") + ", " + Layer("", "Back"));
  Fixture("app.activeDocument.activeLayer = app.activeDocument.layers[1];");
  Read();
  App->InjectFault("transform", 1, "Transform refused");
  // The first fault sends the export into its cleanup and this one breaks the cleanup. The error
  // must keep the first cause in front and append the second.
  App->InjectFault("layer.remove", 1, "Remove refused");
  EXPECT_EQ(BridgeError("export", Request(R"([{"index":0,"angle":0,"x":0,"y":0,"ox":40,"oy":50}])")),
            "Transform refused Temizleme hatasi: Remove refused");
  // The active layer is restored even though removing the new layer failed, so one failed cleanup
  // step must not skip the others.
  EXPECT_EQ(Fixture("app.activeDocument.activeLayer.name"), "Back");
}

TEST_F(BridgeExportTest, PlacementOfAMissingPartFailsAndLeavesNoLayer) {
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true")));
  Read();
  // The snapshot has a single part, so index 5 points past the end. Only the presence of an error
  // is checked, not its wording.
  const json reply = Bridge("export", Request(R"([{"index":5,"angle":0,"x":0,"y":0,"ox":40,"oy":50}])"));
  EXPECT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(App->LayerCount(), 1);
}

// Every call that switches the coordinate system switches it back, whatever happens.
TEST_F(BridgeExportTest, CoordinateSystemIsRestoredAfterEveryCall) {
  // The artboard's corner lies away from the document's origin, so the two coordinate systems give
  // different numbers for the same point and a mix-up shows.
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true")),
              "artboards: [{rect: [100, 800, 700, 200]}]");
  Fixture("app.coordinateSystem = CoordinateSystem.ARTBOARDCOORDINATESYSTEM;");
  Read();
  // Read in document coordinates although the application was set to artboard coordinates.
  EXPECT_EQ(json::parse(snapshot)["parts"][0]["geometry"]["points"][0][0], json::parse("[40,60]"));
  EXPECT_EQ(CoordinateSystem(), "CoordinateSystem.ARTBOARDCOORDINATESYSTEM");

  const std::string placements = R"([{"index":0,"angle":0,"x":0,"y":0,"ox":40,"oy":50}])";
  // The result layer this adds is no change to the source, so the same snapshot serves again for
  // the failing export below.
  EXPECT_EQ(Bridge("export", Request(placements))["count"], 1);
  EXPECT_EQ(CoordinateSystem(), "CoordinateSystem.ARTBOARDCOORDINATESYSTEM");
  // The source alone selected again, whether or not the host left the copy selected.
  Fixture("var d = app.activeDocument; d.selection = [d.layers.getByName('Layer 1').pageItems.getByName('R')];");
  // This fault strikes after the snapshot check has passed, which is why the selection had to be
  // put right first. Otherwise the export would stop early with a different text.
  App->InjectFault("duplicate", 1, "x");
  EXPECT_EQ(BridgeError("export", Request(placements)), "x");
  EXPECT_EQ(CoordinateSystem(), "CoordinateSystem.ARTBOARDCOORDINATESYSTEM");
  EXPECT_EQ(BridgeError("unknown"), "Bilinmeyen Illustrator islemi.");
  EXPECT_EQ(CoordinateSystem(), "CoordinateSystem.ARTBOARDCOORDINATESYSTEM");
  // An empty selection makes the read fail early, and the coordinate system must be back in place
  // on that way out too.
  Fixture("app.activeDocument.selection = null;");
  EXPECT_EQ(BridgeError("read"), "Illustrator'da kapali vektorleri secin.");
  EXPECT_EQ(CoordinateSystem(), "CoordinateSystem.ARTBOARDCOORDINATESYSTEM");
}

TEST_F(BridgeExportTest, RequestStringsArriveAsTheyWereSent) {
  AddDocument(Layer(RectItem("'R'", 40, 50, 30, 10, "selected: true")));
  Read();
  // Holds what a script string literal must escape: quote, backslash, control character, line
  // feed, and U+2028 and U+2029, which JSON allows raw but older JavaScript treats as line ends.
  // Then come a two-byte letter and a character that needs a surrogate pair. The end would close a
  // string and a call and add a document if it were ever run as code.
  const std::string name = "q\"b\\s/t\x01\n\xE2\x80\xA8\xE2\x80\xA9 \xC5\x9F\xF0\x9F\x98\x80 \"); app.documents.add(); (\"";
  const json reply = Bridge("export", Request(R"([{"index":0,"angle":0,"x":0,"y":0,"ox":40,"oy":50}])", name));
  ASSERT_TRUE(reply.contains("layer")) << reply.dump();
  EXPECT_EQ(reply["layer"].get<std::string>(), name);
  // Still one document: the end of the name arrived as text and was not executed.
  EXPECT_EQ(App->DocumentsCount(), 1);
}

}  // namespace
}  // namespace lumar::testing
