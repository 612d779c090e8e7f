/*
 * Checks that copies made in a simulated Illustrator document can be written back into the SVG
 * text they came from. A test opens SVG text and keeps the returned source, then runs a script
 * that adds layers. It then hands that source, together with the application's DocumentState(), to
 * WriteSvgText or SaveSvgFile. The result is judged as raw text, as parsed XML, or by opening it
 * in a second simulated application and comparing the two JSON states. The order matters: the
 * state must be taken after the script has run, because new layers reach the writer only through
 * it.
 */
#include "formats/svg/uSvgExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include <pugixml.hpp>

#include "formats/uSvgFixture.h"

namespace lumar::formats {
namespace {

using nlohmann::json;

// Every coordinate of every path below Item, in tree order.
void CollectPoints(const json& Item, std::vector<double>& Out) {
  // Six numbers are taken from each point, so entry k of the flat list belongs to point k / 6:
  // entry 13 is the second number of point 2. A point with fewer numbers makes at() throw.
  if (Item.contains("points"))
    for (const json& point : Item.at("points"))
      for (int i = 0; i < 6; ++i) Out.push_back(point.at(i).get<double>());
  // Groups and compound paths keep their geometry in children, so recursion is what reaches it. An
  // item with neither key adds nothing.
  if (Item.contains("children"))
    for (const json& child : Item.at("children")) CollectPoints(child, Out);
}

// Flattens a whole item into one list, so a single path, a compound path and a group can be
// compared by the same loop. Tree order must match on both sides for the comparison to mean
// anything.
std::vector<double> PointsOf(const json& Item) {
  std::vector<double> out;
  CollectPoints(Item, out);
  return out;
}

// A file whose user unit is half a millimetre, with its viewBox off the origin, parts under
// transformed groups, curves, arcs, a compound path and a part holding its own gradient.
const char kParts[] = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200mm" height="100mm" viewBox="10 5 400 200">
  <!-- kept as it is -->
  <defs><linearGradient id="shared"><stop offset="0" stop-color="#f00"/></linearGradient></defs>
  <g id="parts" transform="translate(20 10) rotate(15)" fill="#204080" stroke="#000" stroke-width="0.5">
    <rect id="plate" x="30" y="20" width="60" height="30" rx="6" fill="url(#shared)"/>
    <g transform="scale(1.5 0.75) skewX(10)">
      <path id="flange" fill-rule="evenodd" d="M100 40 a25 25 0 1 0 50 0 a25 25 0 1 0 -50 0 z M115 40 a10 10 0 1 1 20 0 a10 10 0 1 1 -20 0 z"/>
    </g>
    <path id="curve" d="M200 100 C220 60 260 60 280 100 S300 150 250 140 Q220 135 200 100 Z"/>
    <g id="badge">
      <defs><radialGradient id="glow"><stop offset="0" stop-color="#fff"/></radialGradient></defs>
      <circle cx="320" cy="60" r="18" fill="url(#glow)"/>
      <ellipse cx="320" cy="60" rx="8" ry="4" fill="url('#glow')" stroke="url(#shared)"/>
    </g>
  </g>
</svg>
<!-- after the root -->
)svg";

using SvgExport = SvgTest;

// Round trip of geometry: four parts are duplicated with different turns, written, and read back.
// ExportScript moves copy i by 400 + 7 * i, so the copies get offsets 400, 407, 414 and 421, and
// two swapped copies would show up as wrong coordinates.
TEST_F(SvgExport, CopiesLandWhereTheModelMovedTheirItems) {
  const auto source = Open(kParts);
  // The script returns the number of selected items. Four angles are passed, so the selection must
  // hold exactly four, or angles[i] would be undefined for the extra ones.
  ASSERT_EQ(Js(ExportScript({0, 90, 37.5, -120}, 400, -50)), "4");
  // Kept in a local because Find returns a pointer into the JSON it searched; result stays usable
  // only while first lives. The same holds for again and reread below.
  const json first = Document();
  const std::string written = WriteSvgText(*source, App.DocumentState());

  TSimulatedIllustrator reopened;
  // Selecting by layer name is already a check: opening raises ESvgError when the file has no
  // layer of that name.
  OpenSvgText(reopened, written, "", {TSvgSelection::skLayer, {"NESTING_RESULT_T"}});
  const json again = json::parse(reopened.DocumentState()).at("documents").at(0);
  const json* result = Find(first, "NESTING_RESULT_T");
  const json* reread = Find(again, "NESTING_RESULT_T");
  ASSERT_NE(result, nullptr);
  ASSERT_NE(reread, nullptr);
  const json& copies = result->at("children");
  const json& wrappers = reread->at("children");
  // Both sides are walked with one index, so equal sizes must be settled before the loop.
  ASSERT_EQ(wrappers.size(), copies.size());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const std::string name = copies[i].at("name");
    // The frame comes back as a path, each copy as its wrapper group around the element.
    const json& back = name == "LEVHA_1" ? wrappers[i] : wrappers[i].at("children").at(0);
    EXPECT_EQ(back.value("name", ""), name);
    EXPECT_EQ(back.at("type"), copies[i].at("type")) << name;
    // The positions compared are final document coordinates, so the wrapper's transform, inherited
    // transforms and unit scaling all have to cancel out correctly for the lists to agree.
    const std::vector<double> expected = PointsOf(copies[i]), actual = PointsOf(back);
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(actual[k], expected[k], 1e-9) << name << " " << k;
  }
  // The frame was created by script and has no source element, so its paint settings must come
  // from the document state: ExportScript turned the fill off and the stroke on.
  EXPECT_EQ(Find(again, "LEVHA_1")->at("filled"), false);
  EXPECT_EQ(Find(again, "LEVHA_1")->at("stroked"), true);
  // One frame plus four copies.
  EXPECT_EQ(reread->at("children").size(), 5u);
}

// A copy no longer sits where its style sheet rules matched it; it carries what they gave it.
TEST_F(SvgExport, CopiesKeepWhatTheStyleSheetsGaveThem) {
  // Three sources compete for the style of #ring: its fill attribute (#00f), its inline stroke,
  // and two sheet rules, one of which matches only below g.holes. The copy is placed outside that
  // group, so the rule would no longer reach it there.
  const auto source = Open(SvgInPoints("<style>g.holes path{fill-rule:evenodd} #ring{fill:#f00 !important}</style>"
                                       "<g id='layer'><g class='holes'><path id='ring' fill='#00f' style='stroke:#000'"
                                       " d='M0 0h30v30h-30z M10 10h10v10h-10z'/></g></g>"),
                           {TSvgSelection::skIds, {"ring"}});
  ASSERT_EQ(Js(ExportScript({0}, 100, 0)), "1");
  const std::string written = WriteSvgText(*source, App.DocumentState());
  // Cuts away the original markup, which comes before the new layer, so that the search below can
  // match only the copy.
  const std::string result = written.substr(written.find("NESTING_RESULT_T"));
  // The inline declaration stays first and the sheet's values follow it. The sheet's red replaces
  // the blue of the attribute, and !important is not carried over.
  EXPECT_NE(result.find("style=\"stroke:#000;fill:#f00;fill-rule:evenodd\""), std::string::npos) << result;
  TSimulatedIllustrator reopened;
  OpenSvgText(reopened, written, "", {TSvgSelection::skLayer, {"NESTING_RESULT_T"}});
  const json again = json::parse(reopened.DocumentState()).at("documents").at(0);
  // The result layer is in front, so the copy's wrapper (named after the item) is found first.
  ASSERT_EQ(again.at("layers").at(0).at("name"), "NESTING_RESULT_T");
  const json* wrapper = Find(again, "ring");
  ASSERT_NE(wrapper, nullptr);
  // The wrapper holds the copied element as its first child; the fill rule is then read from the
  // sub-paths of that element.
  const json& copy = wrapper->at("children").at(0);
  ASSERT_EQ(copy.at("type"), "CompoundPathItem");
  for (const json& path : copy.at("children")) EXPECT_EQ(path.at("evenodd"), true);
}

// The writer must insert text and leave the rest alone: comments, quoting, whitespace and anything
// after the root have to survive byte for byte. The second half then parses the result to check
// ids and references.
TEST_F(SvgExport, LeavesTheFileAsItWasAroundTheNewLayer) {
  const auto source = Open(kParts);
  Js(ExportScript({0, 0, 0, 0}, 0, 0));
  const std::string original = kParts, written = WriteSvgText(*source, App.DocumentState());
  const std::size_t end_tag = original.rfind("</svg>");
  EXPECT_EQ(written.substr(0, end_tag), original.substr(0, end_tag));
  // The tail is measured from the end of the written text, since the inserted layer has shifted it
  // by an unknown length.
  EXPECT_EQ(written.substr(written.size() - (original.size() - end_tag)), original.substr(end_tag));

  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(written.c_str()));
  // Ids stay unique: the copies' own ids are renamed and their references follow; references
  // to elements outside the copy keep pointing there.
  std::multiset<std::string> ids;
  // A multiset keeps repeated ids, which a plain set would silently merge before they could be
  // counted.
  for (const pugi::xpath_node& node : xml.select_nodes("//*[@id]")) ids.insert(node.node().attribute("id").value());
  for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
  // pugixml does not resolve namespaces, so the prefix in this query is matched literally against
  // the attribute's name.
  const pugi::xml_node layer = xml.select_node("//*[@inkscape:label='NESTING_RESULT_T']").node();
  ASSERT_TRUE(layer);
  EXPECT_STREQ(layer.attribute("inkscape:groupmode").value(), "layer");
  // The root of kParts does not declare this prefix, so the layer has to declare it itself or the
  // file would use an unbound prefix.
  EXPECT_STREQ(layer.attribute("xmlns:inkscape").value(), "http://www.inkscape.org/namespaces/inkscape");
  const pugi::xml_node badge = layer.select_node(".//g[starts-with(@id, 'badge-')]").node();
  ASSERT_TRUE(badge);
  const std::string glow = badge.select_node(".//radialGradient").node().attribute("id").value();
  EXPECT_NE(glow, "glow");
  // References are rewritten in both spellings used by the badge, bare and quoted, and the quotes
  // stay as they were.
  EXPECT_EQ(std::string(badge.select_node(".//circle").node().attribute("fill").value()), "url(#" + glow + ")");
  EXPECT_EQ(std::string(badge.select_node(".//ellipse").node().attribute("fill").value()), "url('#" + glow + "')");
  EXPECT_STREQ(badge.select_node(".//ellipse").node().attribute("stroke").value(), "url(#shared)");
  EXPECT_STREQ(layer.select_node(".//rect").node().attribute("fill").value(), "url(#shared)");
  // What the copies took from their former ancestors travels with their wrapper.
  const std::string wrapper_style = badge.parent().attribute("style").value();
  // Both values are set on the <g id="parts"> of the source, outside the badge. The closing
  // semicolon in the searched text keeps a longer value such as 0.55 from matching.
  EXPECT_NE(wrapper_style.find("fill:#204080;"), std::string::npos) << wrapper_style;
  EXPECT_NE(wrapper_style.find("stroke-width:0.5;"), std::string::npos) << wrapper_style;
}

// With no added layer the output equals the input exactly. Added layers are written even when they
// are empty, as both are here.
TEST_F(SvgExport, AppendsLayersInStackingOrderAndWritesNothingWithoutThem) {
  const std::string file = SvgInPoints("<rect id='a' width='10' height='10'/>");
  const auto source = Open(file);
  EXPECT_EQ(WriteSvgText(*source, App.DocumentState()), file);
  Js("var d = app.activeDocument; d.layers.add().name = 'older'; d.layers.add().name = 'newer';");
  const std::string written = WriteSvgText(*source, App.DocumentState());
  const std::size_t older = written.find("older"), newer = written.find("newer");
  ASSERT_NE(older, std::string::npos);
  ASSERT_NE(newer, std::string::npos);
  EXPECT_LT(older, newer);  // the newest layer is on top: last in the file
}

// The insertion point has to be found for a self-closing root, for an end tag with a space in it
// followed by other nodes, and for a root that binds the Inkscape namespace to another prefix.
TEST_F(SvgExport, WritesIntoAnyShapeOfRootEnd) {
  struct {
    std::string File;
    std::string Tail;  // what must close the written text
  } const cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", "</g>\n</svg>"},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'></svg >\n<?pi x?>\n<!-- a --> \n",
       "</svg >\n<?pi x?>\n<!-- a --> \n"},
      {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:ink='http://www.inkscape.org/namespaces/inkscape' width='10' "
       "height='10'><rect id='LEVHA_1' width='1' height='1'/></svg>",
       "</g>\n</svg>"},
  };
  // A new application for each row, so that a layer or document of one row cannot be found by the
  // next.
  for (const auto& c : cases) {
    TSimulatedIllustrator app;
    const auto source = OpenSvgText(app, c.File, "");
    app.DoJavaScript("var l = app.activeDocument.layers.add(); l.name = 'NESTING_RESULT_1';"
                     "var f = l.pathItems.rectangle(0, 0, 5, 5); f.name = 'LEVHA_1';");
    const std::string written = WriteSvgText(*source, app.DocumentState());
    EXPECT_EQ(written.substr(written.size() - c.Tail.size()), c.Tail) << written;
    TSimulatedIllustrator reopened;
    OpenSvgText(reopened, written, "", {TSvgSelection::skAll, {}});
    // The frame keeps its name; an id already in use gets a new one.
    EXPECT_EQ(reopened.DoJavaScript("app.activeDocument.layers.getByName('NESTING_RESULT_1').pageItems[0].name"),
              "LEVHA_1");
  }
}

TEST_F(SvgExport, SavesThroughATemporaryFile) {
  // The process id keeps test runs that overlap from sharing a folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("lumar_svg_" + std::to_string(::getpid()));
  // Leftovers of an earlier run would spoil the exact directory listing below.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string input = (folder / "in.svg").string(), output = (folder / "out.svg").string();
  { std::ofstream(input) << kParts; }
  const auto source = OpenSvgFile(App, input);
  Js(ExportScript({0, 0, 0, 0}, 0, 0));
  { std::ofstream(output) << "old content"; }
  // The target already holds other text, so this covers replacing a file as well as creating one.
  SaveSvgFile(App, *source, output);
  std::ifstream saved(output);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, WriteSvgText(*source, App.DocumentState()));
  // Only the input and the output may remain, so whatever helper file the save uses must be gone
  // afterwards.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"in.svg", "out.svg"}));
  // Saving to another path must leave the input untouched.
  std::ifstream kept(input);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), kParts);

  const std::string missing = (folder / "no" / "such" / "x.svg").string();
  try {
    SaveSvgFile(App, *source, missing);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const ESvgError& error) {
    // rfind with start 0 is a prefix test: the message has to begin with this text and the full
    // path, and may go on with a reason.
    EXPECT_EQ(std::string(error.what()).rfind("SVG dosyası yazılamadı: " + missing, 0), 0u) << error.what();
  }
  // With the document closed there is nothing to write. The output path worked a moment ago, so
  // the exception below stems from the missing document and not from the path.
  Js("app.activeDocument.close(SaveOptions.DONOTSAVECHANGES)");
  EXPECT_THROW(SaveSvgFile(App, *source, output), ESvgError);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumar::formats
