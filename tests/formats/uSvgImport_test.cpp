/*
 * Checks how SVG text becomes a document in the simulated Illustrator: item types, coordinates,
 * styles, layers, selection and error messages. Most tests open a short body through SvgInPoints,
 * where one user unit is one point, and then look at the result either through scripts such as
 * geometricBounds or through the JSON of DocumentState(). Document coordinates grow upwards, so an
 * SVG y of 20 is expected as -20 throughout. Tables of cases usually build a fresh application per
 * row, while single cases share the fixture's App. Lists of layers and children run from front to
 * back, the reverse of file order.
 */
#include "formats/svg/uSvgImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "formats/uSvgFixture.h"

namespace lumar::formats {
namespace {

using nlohmann::json;

// Scripts return a rectangle as comma-separated text, for instance "10,-20,40,-60" for four
// values. Text that is not a number makes std::stod throw and fails the test; empty text gives an
// empty list, which ExpectNear then reports as a wrong size.
std::vector<double> Numbers(const std::string& Text) {
  std::vector<double> values;
  std::stringstream stream(Text);
  std::string item;
  while (std::getline(stream, item, ',')) values.push_back(std::stod(item));
  return values;
}

// What names the case in the failure text, so a row of a table can be told from its neighbours.
void ExpectNear(const std::vector<double>& Actual, const std::vector<double>& Expected, double Tolerance,
                const std::string& What) {
  // Guards the indexing below. An ASSERT in a helper leaves only the helper, so the calling test
  // goes on with its next check.
  ASSERT_EQ(Actual.size(), Expected.size()) << What;
  for (std::size_t i = 0; i < Actual.size(); ++i) EXPECT_NEAR(Actual[i], Expected[i], Tolerance) << What << " [" << i << "]";
}

using SvgImport = SvgTest;

// One row per element kind, each looked up by the name "a" that its id gives it. The <use> row
// refers to a circle that comes later in the file, so references have to work forwards too.
TEST_F(SvgImport, TurnsEveryElementKindIntoItsItem) {
  struct {
    const char* Markup;
    const char* Type;
    bool Closed;
    // Point counts show how outlines are built: a rounded rectangle has 4 straight sides and 4
    // corners of two arc pieces each, which makes 12, while a circle is eight arc pieces.
    int Points;  // -1: not a path
    std::vector<double> Bounds;  // geometric bounds in points: left, top, right, bottom
  } const cases[] = {
      {"<rect id='a' x='10' y='20' width='30' height='40'/>", "PathItem", true, 4, {10, -20, 40, -60}},
      {"<rect id='a' x='10' y='20' width='30' height='40' rx='5'/>", "PathItem", true, 12, {10, -20, 40, -60}},
      // Radii clamped to half the sides leave no straight piece: an ellipse of eight arcs.
      {"<rect id='a' x='10' y='20' width='30' height='40' ry='40'/>", "PathItem", true, 8, {10, -20, 40, -60}},
      {"<circle id='a' cx='50' cy='50' r='10'/>", "PathItem", true, 8, {40, -40, 60, -60}},
      {"<ellipse id='a' cx='50' cy='50' rx='20' ry='10'/>", "PathItem", true, 8, {30, -40, 70, -60}},
      {"<polygon id='a' points='0,0 10,0 10,10'/>", "PathItem", true, 3, {0, 0, 10, -10}},
      {"<polyline id='a' points='0,0 10,0 10,10'/>", "PathItem", false, 3, {0, 0, 10, -10}},
      {"<line id='a' x1='0' y1='0' x2='10' y2='5'/>", "PathItem", false, 2, {0, 0, 10, -5}},
      {"<path id='a' d='M0 0 L10 0 L10 10 Z'/>", "PathItem", true, 3, {0, 0, 10, -10}},
      {"<path id='a' d='M0 0 L10 0 L10 10'/>", "PathItem", false, 3, {0, 0, 10, -10}},
      // Back to its start without Z: closed, without the repeated point.
      {"<path id='a' d='M0 0 L10 0 L10 10 L0 0'/>", "PathItem", true, 3, {0, 0, 10, -10}},
      {"<path id='a' d='M0 10 Q10 -10 20 10 Z'/>", "PathItem", true, 2, {0, 0, 20, -10}},
      {"<path id='a' d='M0 0 h20 v20 h-20 z M5 5 h5 v5 h-5 z'/>", "CompoundPathItem", true, -1, {0, 0, 20, -20}},
      {"<text id='a' x='10' y='20'>A</text>", "TextFrame", true, -1, {10, -20, 10, -20}},
      {"<image id='a' x='1' y='2' width='3' height='4' href='data:image/png;base64,AAAA'/>", "RasterItem", true, -1,
       {1, -2, 4, -6}},
      {"<image id='a' x='1' y='2' width='3' height='4' href='photo.png'/>", "PlacedItem", true, -1, {1, -2, 4, -6}},
      {"<use id='a' href='#b' x='7' y='8'/><circle id='b' r='1'/>", "GroupItem", true, -1, {6, -7, 8, -9}},
  };
  for (const auto& c : cases) {
    TSimulatedIllustrator app;
    // Each row gets its own application, so "a" can only be the item of this row.
    OpenSvgText(app, SvgInPoints(c.Markup), "");
    const json document = json::parse(app.DocumentState()).at("documents").at(0);
    const json* item = Find(document, "a");
    ASSERT_NE(item, nullptr) << c.Markup;
    EXPECT_EQ(item->at("type"), c.Type) << c.Markup;
    // Rows with -1 have no points of their own to count, and their Closed value is not looked at.
    if (c.Points >= 0) {
      EXPECT_EQ(item->at("closed"), c.Closed) << c.Markup;
      EXPECT_EQ(item->at("points").size(), static_cast<std::size_t>(c.Points)) << c.Markup;
    }
    // Bounds follow the drawn curve, not its handles: the quadratic with its control point at y =
    // -10 peaks at 0.25 * 10 - 0.5 * 10 + 0.25 * 10 = 0, so its top is 0. The tolerance leaves
    // room for arcs, which are approximated by cubics.
    ExpectNear(Numbers(app.DoJavaScript("app.activeDocument.pageItems.getByName('a').geometricBounds")), c.Bounds,
               1e-3, c.Markup);
  }
}

// A drawing whose outlines end where they started without Z, as many editors write them: the
// parts are closed, selected and copied with their own markup.
TEST_F(SvgImport, ClosesOutlinesDrawnBackToTheirStartAndCopiesTheirMarkup) {
  // The rows cover straight lines, two curves that enclose a lens, and a compound path whose
  // second outline also returns to its start without Z.
  struct {
    const char* Markup;
    const char* Type;
    std::size_t Points;  // of the path, or of each sub-path of a compound path
  } const cases[] = {
      {"<path id='a' d='M10 10 L40 10 L40 40 L10 10'/>", "PathItem", 3},
      {"<path id='a' d='m10 10 c10 -5 20 -5 30 0 c-10 5 -20 5 -30 0'/>", "PathItem", 2},
      {"<path id='a' fill-rule='evenodd' d='M0 0 H50 V50 H0 V0 M10 10 H20 V20 H10 V10'/>", "CompoundPathItem", 4},
  };
  for (const auto& c : cases) {
    TSimulatedIllustrator app;
    const auto source = OpenSvgText(app, SvgInPoints(c.Markup), "");
    // Being closed is what makes these outlines count as parts under the default selection; an
    // open line would be listed among the skipped items instead.
    EXPECT_EQ(SvgSelectedCount(*source), 1) << c.Markup;
    EXPECT_TRUE(SvgSkippedItems(*source).empty()) << c.Markup;
    const json document = json::parse(app.DocumentState()).at("documents").at(0);
    const json* item = Find(document, "a");
    ASSERT_NE(item, nullptr) << c.Markup;
    EXPECT_EQ(item->at("type"), c.Type) << c.Markup;
    // A compound path has children and a single path has none, so the single one is put into an
    // array of one and both run through the same loop.
    const json paths = item->contains("children") ? item->at("children") : json::array({*item});
    for (const json& path : paths) {
      EXPECT_EQ(path.at("closed"), true) << c.Markup;
      EXPECT_EQ(path.at("points").size(), c.Points) << c.Markup;
    }
    // A turn of 45 degrees makes sure that the copy's position is expressed by a transform: its
    // path data is expected unchanged further down.
    ASSERT_EQ(app.DoJavaScript(ExportScript({45}, 300, 0)), "1") << c.Markup;
    const std::string written = WriteSvgText(*source, app.DocumentState());
    // The original markup first, as it was, and the copy's element with the same path data.
    const std::string file = SvgInPoints(c.Markup);
    // The last six characters of the file are "</svg>", where the new layer is inserted;
    // everything before them must be identical.
    EXPECT_EQ(written.compare(0, file.size() - 6, file, 0, file.size() - 6), 0) << written;
    // The leading space in the search matters: without it the first match would be the end of
    // id='a'.
    const std::string d = std::string(c.Markup).substr(std::string(c.Markup).find(" d='"));
    // Takes off the four characters that open the attribute and the three that close the element,
    // leaving the bare path data. The search starts at file.size() so that the original element
    // cannot satisfy it.
    EXPECT_NE(written.find(d.substr(4, d.size() - 7), file.size()), std::string::npos) << written;
  }
}

// Covers zero sides and radii, an ellipse with only one radius given, empty path data, a polygon
// of one point and a line with equal ends. They are dropped without an error, and only the last
// rectangle remains.
TEST_F(SvgImport, DrawsNothingForShapesOfZeroSize) {
  Open(SvgInPoints("<rect width='0' height='5'/><circle r='0'/><ellipse rx='3'/><path d=''/><polygon points='1 1'/>"
                   "<line x1='2' y1='2' x2='2' y2='2'/><rect id='kept' width='1' height='1'/>"));
  EXPECT_EQ(Js("app.activeDocument.pageItems.length"), "1");
}

// A user unit without a unit name is 1/96 inch, or 0.75 points, so width 100 gives 75. When a side
// is missing or given in percent, the viewBox supplies it: width 200 over a 100 x 50 viewBox
// doubles the height to 100 units, or 75 points.
TEST_F(SvgImport, ConvertsUnitsAndMakesTheViewBoxTheArtboard) {
  // The rows with a 200 x 100 viewBox in a 100 mm square show the fitting: "meet" uses the smaller
  // scale, 0.5 mm per unit, and gives 100 x 50 mm; "slice" uses the larger, 1 mm, and gives 200 x
  // 100 mm; "none" stretches each axis on its own.
  struct {
    const char* Root;
    double Width, Height;  // artboard, points
  } const cases[] = {
      {"width='210mm' height='297mm' viewBox='0 0 210 297'", 210 / 25.4 * 72, 297 / 25.4 * 72},
      {"width='100' height='50'", 75, 37.5},
      {"viewBox='0 0 100 50'", 75, 37.5},
      {"width='2in' height='1in' viewBox='0 0 20 10'", 144, 72},
      {"width='10cm' height='5cm'", 100 / 25.4 * 72, 50 / 25.4 * 72},
      {"width='72pt' height='36pt'", 72, 36},
      {"width='6pc' height='3pc'", 72, 36},
      {"width='100%' height='100%' viewBox='0 0 40 30'", 30, 22.5},
      {"width='200' viewBox='0 0 100 50'", 150, 75},
      // Aspect ratios that differ: the viewBox is fitted ("meet"), or stretched with "none".
      {"width='100mm' height='100mm' viewBox='0 0 200 100'", 100 / 25.4 * 72, 50 / 25.4 * 72},
      {"width='100mm' height='100mm' viewBox='0 0 200 100' preserveAspectRatio='none'", 100 / 25.4 * 72,
       100 / 25.4 * 72},
      {"width='100mm' height='100mm' viewBox='0 0 200 100' preserveAspectRatio='xMinYMin slice'", 200 / 25.4 * 72,
       100 / 25.4 * 72},
  };
  for (const auto& c : cases) {
    TSimulatedIllustrator app;
    OpenSvgText(app, std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.Root + "/>", "");
    // The rectangle is left, top, right, bottom, so with the origin at the top left the bottom is
    // the negative height.
    ExpectNear(Numbers(app.DoJavaScript("app.activeDocument.artboards[0].artboardRect")), {0, 0, c.Width, -c.Height},
               1e-9, c.Root);
  }
}

// Moving and scaling have to be combined in the right order: the viewBox corner is subtracted in
// user units before the scale applies, or the rectangle would miss the origin.
TEST_F(SvgImport, PutsTheViewBoxCornerAtTheDocumentOrigin) {
  // 1 user unit = 2 mm; the viewBox starts at (10, 20).
  Open("<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='100mm' viewBox='10 20 100 50'>"
       "<rect id='a' x='10' y='20' width='5' height='10'/></svg>");
  // Points per user unit: 2 mm / 25.4 * 72 is about 5.669, so the 5 x 10 rectangle measures about
  // 28.35 by 56.69 points.
  const double k = 2 / 25.4 * 72;
  ExpectNear(Numbers(Js("app.activeDocument.pageItems.getByName('a').geometricBounds")), {0, 0, 5 * k, -10 * k}, 1e-9,
             "bounds");
}

TEST_F(SvgImport, ComposesTransformsDownTheTree) {
  // The numbers are chosen so that a wrong order shows. Moving before scaling, for example, would
  // put the left edge at (-4 + 10) * 2 = 12 instead of 2.
  Open(SvgInPoints("<g transform='translate(10,20)'><g id='g' transform='scale(2)'>"
                   "<rect id='a' x='1' y='1' width='2' height='3' transform='rotate(90)'/></g></g>"
                   "<svg x='50' y='10' width='20' height='20' viewBox='0 0 10 10'><rect id='b' width='10' height='5'/></svg>"));
  // rotate(90) takes the rectangle to x in [-4, -1], y in [1, 3]; scale(2) and the move give
  // x in [2, 8], y in [22, 26]; y flips into the document.
  ExpectNear(Numbers(Js("app.activeDocument.pageItems.getByName('a').geometricBounds")), {2, -22, 8, -26}, 1e-9, "a");
  // A nested viewport at (50, 10) scales its 10-unit viewBox to 20 units.
  ExpectNear(Numbers(Js("app.activeDocument.pageItems.getByName('b').geometricBounds")), {50, -10, 70, -20}, 1e-9, "b");
}

// The element's own attribute or style decides first, and a parent's value counts only when the
// element has none. The style row also has spaces around the colon and an !important, neither of
// which may end up in the value.
TEST_F(SvgImport, ReadsTheFillRuleFromAttributeStyleOrParent) {
  Open(SvgInPoints("<g><path id='attribute' fill-rule='evenodd' d='M0 0h9v9z'/>"
                   "<path id='style' style='fill:red; fill-rule : evenodd !important' d='M0 0h9v9z'/>"
                   "<g fill-rule='evenodd'><path id='inherited' d='M0 0h9v9z'/>"
                   "<path id='overridden' fill-rule='nonzero' d='M0 0h9v9z'/>"
                   "<path id='compound' d='M0 0h9v9h-9z M2 2h2v2h-2z'/></g>"
                   "<path id='plain' d='M0 0h9v9z'/></g>"));
  EXPECT_EQ(Item("attribute").at("evenodd"), true);
  EXPECT_EQ(Item("style").at("evenodd"), true);
  EXPECT_EQ(Item("inherited").at("evenodd"), true);
  // Its parent says evenodd, so only the element's own attribute can produce this result.
  EXPECT_EQ(Item("overridden").at("evenodd"), false);
  EXPECT_EQ(Item("plain").at("evenodd"), false);
  // The fill rule is kept on the sub-paths, and each must have received it from the parent <g>.
  const json compound = Item("compound");
  for (const json& path : compound.at("children")) EXPECT_EQ(path.at("evenodd"), true);
}

// Illustrator's own SVG export puts the fill rule and display in a style sheet.
TEST_F(SvgImport, ReadsStyleSheetRulesAsTheCascadeOrdersThem) {
  // The order being checked is inline style over style sheet over presentation attribute, with an
  // id selector beating a class selector. Sheet rules also reach elements through a descendant
  // selector and by inheritance from a matched parent.
  Open(SvgInPoints("<style type='text/css'><![CDATA[ .st0{fill-rule:evenodd;clip-rule:evenodd;} .st1{display:none;}"
                   " #strong{fill-rule:nonzero} g.holes path{fill-rule:evenodd} ]]></style>"
                   "<style type='text/less'>path{display:none}</style>"
                   "<path id='class' class='st0' d='M0 0h9v9h-9z M2 2h2v2h-2z'/>"
                   "<path id='hidden' class='st1' d='M0 0h9v9z'/>"
                   "<path id='strong' class='st0' d='M0 0h9v9z'/>"
                   "<path id='inline-beats-sheet' class='st1' style='display:inline' d='M0 0h9v9z'/>"
                   "<path id='sheet-beats-attribute' class='st0' fill-rule='nonzero' d='M0 0h9v9z'/>"
                   "<g class='holes'><path id='descendant' d='M0 0h9v9z'/></g>"
                   "<g class='st0'><path id='inherits' d='M0 0h9v9z'/></g>"));
  for (const json& path : Item("class").at("children")) EXPECT_EQ(path.at("evenodd"), true);
  EXPECT_EQ(Item("class").at("hidden"), false);  // the sheet of another language is not read
  // The class rule .st1 hides this element; the later row with the same class stays visible
  // because of its inline style.
  EXPECT_EQ(Item("hidden").at("hidden"), true);
  EXPECT_EQ(Item("strong").at("evenodd"), false);
  EXPECT_EQ(Item("inline-beats-sheet").at("hidden"), false);
  // The attribute says nonzero and the class rule says evenodd: a presentation attribute gives way
  // to a sheet rule.
  EXPECT_EQ(Item("sheet-beats-attribute").at("evenodd"), true);
  EXPECT_EQ(Item("descendant").at("evenodd"), true);
  // No rule matches this path itself. The value is inherited from the <g> that carries the class.
  EXPECT_EQ(Item("inherits").at("evenodd"), true);
}

TEST_F(SvgImport, ExpandsUseAndSymbolIntoTheirGeometry) {
  // Offsets add up from the inside out. For of-shape the rectangle moves by (1, 1) and then (50,
  // 0), spanning x 51 to 55 and y 1 to 3; the turn by 90 degrees maps (x, y) to (-y, x), giving x
  // -3 to -1 and y 51 to 55.
  Open(SvgInPoints("<defs><symbol id='sym' viewBox='0 0 10 10'><rect id='in-symbol' width='10' height='5'/></symbol>"
                   "<rect id='plain' width='4' height='2' transform='translate(1 1)'/>"
                   "<g id='pair'><rect width='1' height='1'/><rect x='2' width='1' height='1'/></g></defs>"
                   "<g id='layer'>"
                   "<use id='of-symbol' href='#sym' x='100' y='10' width='20' height='20'/>"
                   "<use id='of-shape' xlink:href='#plain' x='50' y='0' transform='rotate(90)' "
                   "xmlns:xlink='http://www.w3.org/1999/xlink'/>"
                   "<use id='of-group' href='#pair' x='10' y='50' style='fill-rule:evenodd'/>"
                   "<use id='of-use' href='#of-group' y='10'/>"
                   "<use id='dangling' href='#nothing'/></g>"));
  // Bounds of the layer's own item of that name (the expanded copies carry their names too).
  auto bounds = [&](const std::string& Name) {
    // If several items of the layer matched, the last one would win, since r is overwritten on
    // each match.
    return Numbers(Js("var l = app.activeDocument.layers[0], r;"
                      "for (var i = 0; i < l.pageItems.length; i++)"
                      "  if (l.pageItems[i].name === '" + Name + "' && l.pageItems[i].parent === l)"
                      "    r = l.pageItems[i].geometricBounds;"
                      "r"));
  };
  // The symbol's 10-unit viewBox fills the 20-unit viewport at (100, 10).
  ExpectNear(bounds("of-symbol"), {100, -10, 120, -20}, 1e-9, "of-symbol");
  // (50, 0) first, then the rectangle's own move, all turned by 90 degrees.
  ExpectNear(bounds("of-shape"), {-3, -51, -1, -55}, 1e-9, "of-shape");
  // The pair spans x 0 to 3, gap included, and is moved by (10, 50).
  ExpectNear(bounds("of-group"), {10, -50, 13, -51}, 1e-9, "of-group");
  // A <use> of a <use> keeps the inner offset and adds its own: 50 + 10 = 60.
  ExpectNear(bounds("of-use"), {10, -60, 13, -61}, 1e-9, "of-use");
  EXPECT_EQ(Item("of-symbol").at("type"), "GroupItem");
  // What a <use> refers to inherits from the use, not from where it is defined.
  const json group = Item("of-group").at("children").at(0);
  // The evenodd is set only in the style of the <use>, two levels above these rectangles.
  for (const json& rect : group.at("children")) EXPECT_EQ(rect.at("evenodd"), true);
  const json document = Document();
  // A reference to an unknown id is left out and does not stop the import, so four of the five
  // uses become items.
  EXPECT_EQ(Find(document, "dangling"), nullptr);
  // Definitions draw nothing by themselves.
  EXPECT_EQ(Js("app.activeDocument.layers[0].pageItems.length"), "4");
}

// Covers a loop through a parent, a direct self-reference and a loop over two elements. Each would
// expand without end if the references were followed blindly.
TEST_F(SvgImport, RefusesAUseThatContainsItself) {
  for (const char* body : {"<g id='loop'><use href='#loop'/></g>", "<use id='self' href='#self'/>",
                           "<use id='a' href='#b'/><use id='b' href='#a'/>"}) {
    // OpenError returns an empty string when the file opens after all, so the search below fails
    // as well.
    const std::string error = OpenError(SvgInPoints(body));
    EXPECT_NE(error.find("<use> kendisini içeren bir öğeye başvuruyor"), std::string::npos) << body << ": " << error;
  }
}

TEST_F(SvgImport, HidesLocksAndClipsAsTheFileSays) {
  // Hiding comes in two kinds: display on the element itself, and visibility, which is inherited
  // but can be switched back on by a child, as the element called visible does. A clip path may
  // sit on a group or on a single shape.
  Open(SvgInPoints("<defs><clipPath id='clip'><rect width='10' height='10'/></clipPath></defs>"
                   "<g id='layer'>"
                   "<rect id='none' display='none' width='1' height='1'/>"
                   "<rect id='styled' style='display:none' width='1' height='1'/>"
                   "<g id='invisible' visibility='hidden'><rect id='inherits' width='1' height='1'/>"
                   "<rect id='visible' visibility='visible' width='1' height='1'/></g>"
                   "<rect id='locked' sodipodi:insensitive='true' width='1' height='1'/>"
                   "<g id='clipped' clip-path='url(#clip)'><rect id='inside' width='20' height='20'/></g>"
                   "<rect id='clipped-shape' clip-path=\"url('#clip')\" width='20' height='20'/>"
                   "<rect id='shown' width='1' height='1'/></g>"
                   "<g id='hidden-layer' style='display:none' sodipodi:insensitive='true'/>"));
  EXPECT_EQ(Item("none").at("hidden"), true);
  EXPECT_EQ(Item("styled").at("hidden"), true);
  EXPECT_EQ(Item("invisible").at("hidden"), true);
  EXPECT_EQ(Item("inherits").at("hidden"), true);
  // Its parent is hidden, yet the element's own visibility attribute overrides the inherited
  // value.
  EXPECT_EQ(Item("visible").at("hidden"), false);
  EXPECT_EQ(Item("locked").at("locked"), true);
  EXPECT_EQ(Item("shown").at("hidden"), false);
  EXPECT_EQ(Item("shown").at("locked"), false);
  // A layer reports "visible" where an item reports "hidden", so the expected value is the other
  // way round.
  EXPECT_EQ(Item("hidden-layer").at("visible"), false);
  EXPECT_EQ(Item("hidden-layer").at("locked"), true);
  // A clipping group's frontmost child is its mask.
  for (const char* name : {"clipped", "clipped-shape"}) {
    // The single clipped shape ends up as a group too, named after the shape, because a mask needs
    // a group to hold it together with its content.
    const json group = Item(name);
    EXPECT_EQ(group.at("type"), "GroupItem") << name;
    EXPECT_EQ(group.at("clipped"), true) << name;
    // Exactly the mask and the content; the indexes below depend on it.
    ASSERT_EQ(group.at("children").size(), 2u) << name;
    EXPECT_EQ(group.at("children").at(0).at("clipping"), true) << name;
    EXPECT_EQ(group.at("children").at(1).at("clipping"), false) << name;
  }
}

// An Inkscape label takes precedence over the id as a name, which is why the layer with id first
// is found as Parts. Elements in <defs> and the <title> must not create items.
TEST_F(SvgImport, BuildsLayersGroupsAndNames) {
  Open(SvgInPoints("<rect id='loose' width='1' height='1'/>"
                   "<g id='first' inkscape:label='Parts' inkscape:groupmode='layer'>"
                   "<g id='group'><rect id='deep' width='1' height='1'/></g>"
                   "<g id='sub' inkscape:label='Sublayer' inkscape:groupmode='layer'><rect width='1' height='1'/></g>"
                   "</g><g id='second'><g inkscape:groupmode='layer' id='not-a-sublayer'/></g>"
                   "<defs><rect id='unused' width='1' height='1'/></defs><title>ignored</title>"));
  const json document = Document();
  const json& layers = document.at("layers");
  // Frontmost first: the last <g> of the file is on top, loose items lie behind all layers.
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].at("name"), "second");
  EXPECT_EQ(layers[1].at("name"), "Parts");
  // The loose rectangle has no <g> around it, so a layer with a default name is made to hold it.
  EXPECT_EQ(layers[2].at("name"), "Layer 1");
  EXPECT_EQ(layers[2].at("children").at(0).at("name"), "loose");
  EXPECT_EQ(Item("group").at("type"), "GroupItem");
  // The <g> with id sub sits in a <g> that is itself marked as a layer and becomes a Layer. The
  // one checked next has the same groupmode, but its parent, second, has none.
  EXPECT_EQ(Item("Sublayer").at("type"), "Layer");
  // Only a layer's own <g> children can be sublayers; deeper ones are groups.
  EXPECT_EQ(Item("not-a-sublayer").at("type"), "GroupItem");
  EXPECT_EQ(Find(document, "unused"), nullptr);
  // Without a file path the document falls back to this name; NamesTheDocumentAfterItsFile covers
  // the other case.
  EXPECT_EQ(Js("app.activeDocument.name"), "SVG");
}

// One file holds a usable part, a group and each reason for being left out, and is opened under
// every kind of selection.
TEST_F(SvgImport, SelectsAsAsked) {
  const std::string file = SvgInPoints(
      "<g id='parts'><rect id='p1' width='1' height='1'/><rect id='p2' width='1' height='1'/>"
      "<rect id='gone' display='none' width='1' height='1'/><rect id='fixed' sodipodi:insensitive='1' width='1' height='1'/>"
      "<polyline id='open' points='0 0 1 1'/><text id='label'>x</text><g id='grp'><rect id='in-group' width='1' height='1'/></g>"
      // Nothing here encloses an area: a group of marks and text, a closed path drawn there and back.
      "<g id='marks'><polyline points='0 0 1 1'/><text>y</text></g><path id='flat' d='M0 0 L5 0 L2 0 Z'/></g>"
      "<g id='more' inkscape:label='More'><circle id='c1' r='1'/></g>"
      "<g id='off' style='display:none'><rect id='h1' width='1' height='1'/></g>"
      "<g id='NESTING_RESULT_20240101_000000_AB'><rect id='old-copy' width='1' height='1'/></g>");
  // The default picks four parts and skips six items: gone (hidden), fixed (locked), open, label,
  // marks and flat. What lies in the hidden layer or in the earlier result layer is neither
  // selected nor counted as skipped.
  struct {
    TSvgSelection Selection;
    std::string Selected;  // names, frontmost first
    int Skipped;
  } const cases[] = {
      {{}, "c1,grp,p2,p1", 6},
      {{TSvgSelection::skAll, {}}, "old-copy,h1,c1,flat,marks,grp,label,open,fixed,gone,p2,p1", 0},
      {{TSvgSelection::skLayer, {"More"}}, "c1", 0},
      {{TSvgSelection::skLayer, {"parts"}}, "grp,p2,p1", 6},
      {{TSvgSelection::skIds, {"p1", "in-group", "gone"}}, "in-group,gone,p1", 0},
      {{TSvgSelection::skIds, {"more"}}, "c1", 0},
  };
  // Ids reach further than the default does: they select the hidden item gone and a rectangle
  // inside a group, and the id of a layer stands for its contents. The result is in stacking
  // order, not in the order of the request.
  for (const auto& c : cases) {
    TSimulatedIllustrator app;
    const auto source = OpenSvgText(app, file, "", c.Selection);
    EXPECT_EQ(app.DoJavaScript("var s = app.activeDocument.selection, n = []; "
                               "for (var i = 0; i < s.length; i++) n.push(s[i].name); n.join(',')"),
              c.Selected);
    // Names are joined by commas, so their number is the commas plus one. This holds because every
    // row expects at least one name.
    EXPECT_EQ(SvgSelectedCount(*source), static_cast<int>(std::count(c.Selected.begin(), c.Selected.end(), ',')) + 1);
    EXPECT_EQ(static_cast<int>(SvgSkippedItems(*source).size()), c.Skipped) << c.Selected;
  }
  EXPECT_EQ(OpenError(file, {TSvgSelection::skLayer, {"Missing"}}), "SVG'de bu adda katman yok: Missing");
  // One unknown id is enough to refuse the whole request, even though p1 exists.
  EXPECT_EQ(OpenError(file, {TSvgSelection::skIds, {"p1", "nope"}}), "SVG'de bu kimlikte çizim öğesi yok: nope");
}

TEST_F(SvgImport, BuildsLargeDocumentsInStackingOrder) {
  // More items than one script may hold constants for, at the top of a layer and inside one
  // group: the document is built in several runs and keeps the file's order.
  std::string loose, grouped;
  // The running number in each id records the file order, which the check below reads back from
  // the front and the back of the stack.
  for (int i = 0; i < 9000; ++i) {
    loose += "<rect id='r" + std::to_string(i) + "' x='" + std::to_string(i % 100) + "' width='1' height='1'/>";
    grouped += "<rect id='g" + std::to_string(i) + "' y='" + std::to_string(i % 100) + "' width='1' height='1'/>";
  }
  Open(SvgInPoints(loose + "<g id='layer'><g id='group'>" + grouped + "</g></g>"));
  // Two layers; 9000 loose items with the last one of the file in front; 9000 items in the group,
  // also reversed; and a selection of 9001, the loose items plus the group counted once.
  EXPECT_EQ(Js("var d = app.activeDocument; d.layers.length + ':' + d.layers[1].pageItems.length + ':' + "
               "d.layers[1].pageItems[0].name + ':' + d.layers[1].pageItems[8999].name + ':' + "
               "d.groupItems[0].pageItems.length + ':' + d.groupItems[0].pageItems[0].name + ':' + d.selection.length"),
            "2:9000:r8999:r0:9000:g8999:9001");
  // Building in several runs needs something that lasts from one script to the next; no global of
  // this name may be left behind.
  EXPECT_EQ(Js("typeof __lumar"), "undefined");
}

TEST(SvgSelectionText, ParsesTheThreeForms) {
  EXPECT_EQ(ParseSvgSelection("all").Kind, TSvgSelection::skAll);
  const TSvgSelection layer = ParseSvgSelection("layer=Parça 1");
  EXPECT_EQ(layer.Kind, TSvgSelection::skLayer);
  EXPECT_EQ(layer.Names, std::vector<std::string>{"Parça 1"});
  // The blank after the comma is dropped from the id, whereas the blank inside the layer name
  // above is kept.
  const TSvgSelection ids = ParseSvgSelection("id=a, b,c");
  EXPECT_EQ(ids.Kind, TSvgSelection::skIds);
  EXPECT_EQ(ids.Names, (std::vector<std::string>{"a", "b", "c"}));
  // Empty names are refused, including one between two commas, and the keywords are
  // case-sensitive.
  for (const char* text : {"", "layer=", "id=", "id=a,,b", "everything", "ALL"})
    EXPECT_THROW(ParseSvgSelection(text), ESvgError) << text;
}

// Each row must end in an ESvgError with a message that tells the user what is wrong and, where
// possible, on which line. No row may leave a document behind.
TEST_F(SvgImport, RefusesHostileAndMalformedFilesWithoutOpeningAnything) {
  std::string deep;
  // Five levels beyond the limit, with a real shape at the bottom, so that the depth check is
  // reached by otherwise valid content.
  for (int i = 0; i < kMaxSvgDepth + 5; ++i) deep += "<g>";
  deep += "<rect width='1' height='1'/>";
  for (int i = 0; i < kMaxSvgDepth + 5; ++i) deep += "</g>";
  std::string very_deep;
  std::string very_deep_end;
  // At 200000 levels, unlimited recursion could exhaust the stack. The text is used once without
  // its end tags, where parsing fails, and once with them, where the depth limit has to answer.
  for (int i = 0; i < 200000; ++i) {
    very_deep += "<g>";
    very_deep_end += "</g>";
  }
  // Only the opening tag; each row that uses it supplies its own ending, or leaves it out on
  // purpose.
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
  // Some inputs depend on exact sizes. The UTF-16 text is given nine bytes explicitly, because its
  // zero bytes would otherwise end it early and an odd count is the point. The oversized file has
  // as many blanks as the limit allows plus its markup. Path data "M0 0 L" is six characters long,
  // so the fault is reported at the seventh, just past the end.
  struct {
    std::string Text;
    std::string Message;  // the start of the expected message
  } const cases[] = {
      {"<!DOCTYPE svg [<!ENTITY a 'aaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;'>]>" + svg + "<text>&b;</text></svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): başka varlıklara başvuran varlıklar (iç içe varlıklar) kabul edilmiyor"},
      {"<!DOCTYPE svg SYSTEM 'file:///etc/passwd' [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE"},
      {"", "SVG dosyası okunamadı (satır 1): kök öğe yok."},
      {svg + "\n<rect>\n</svg>", "SVG dosyası okunamadı (satır 3): açılış ve kapanış etiketleri uyuşmuyor."},
      {"<html xmlns='http://www.w3.org/1999/xhtml'/>", "Dosya bir SVG belgesi değil: kök öğe <svg> olmalı."},
      {"<svg xmlns='urn:other' width='1' height='1'/>", "Dosya bir SVG belgesi değil"},
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", "SVG boyutu belirlenemedi"},
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 0 10'/>", "SVG kök öğesinin viewBox değeri geçersiz"},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='-5' height='10'/>", "SVG kök öğesinin width değeri pozitif"},
      {svg + "\n\n<path id='p' d='M0 0 L'/></svg>",
       "SVG öğesi okunamadı: <path id=\"p\"> (satır 3): geçersiz yol verisi, 7. karakterde."},
      {svg + "<g transform='spin(1)'><rect width='1' height='1'/></g></svg>",
       "SVG öğesi okunamadı: <g> (satır 1): geçersiz dönüşüm: \"spin(1)\"."},
      {svg + "<rect width='-1' height='2'/></svg>", "SVG öğesi okunamadı: <rect> (satır 1): dikdörtgenin genişliği"},
      {svg + "<polygon points='1 2 3'/></svg>", "SVG öğesi okunamadı: <polygon> (satır 1): points listesinde tek"},
      {svg + "<circle r='5furlong'/></svg>", "SVG öğesi okunamadı: <circle> (satır 1): geçersiz uzunluk (r)"},
      {svg + "<g transform='scale(1e300)'><rect width='1e300' height='1'/></g></svg>",
       "SVG öğesi okunamadı: <rect> (satır 1): dönüştürülen koordinatlar çok büyük."},
      {svg + "<text x='1e20' y='0'>far</text></svg>", "SVG öğesi okunamadı: <text> (satır 1): dönüştürülen"},
      {svg + "<path d='M0 0 L1e999 0'/></svg>", "SVG öğesi okunamadı: <path> (satır 1): geçersiz yol verisi"},
      {svg + deep + "</svg>", "SVG öğe derinliği sınırı aşıldı (en fazla 256 düzey)."},
      {svg + very_deep, "SVG dosyası okunamadı"},
      {svg + very_deep + very_deep_end + "</svg>", "SVG öğe derinliği sınırı aşıldı"},
      {std::string("\xFF\xFE<\0s\0v\0g\0", 9), "SVG dosyasının UTF-16 metni bozuk: bayt sayısı tek."},
      {svg + "<text>\xC3\x28</text></svg>", "SVG dosyası UTF-8 kodlanmış olmalı."},
      {"<?xml version='1.0' encoding='EUC-KR'?>" + svg + "</svg>", "SVG dosyası UTF-8 kodlanmış olmalı."},
      {svg + std::string(kMaxSvgBytes, ' ') + "</svg>", "SVG dosyası çok büyük: en fazla 32 MB okunur."},
  };
  for (const auto& c : cases) {
    const std::string message = OpenError(c.Text);
    // Compares the beginning only, so a row may leave out the rest of a long message.
    EXPECT_EQ(message.compare(0, c.Message.size(), c.Message), 0) << message << "\nexpected: " << c.Message;
    // The rows share one application, so a document left open by any of them would also show up in
    // those that follow.
    EXPECT_EQ(App.DocumentsCount(), 0) << c.Message;
  }
}

TEST_F(SvgImport, AcceptsTheUsualDoctypeAndPrefixedOrUndeclaredNamespaces) {
  // A document type that only names a public definition is accepted, in contrast to the DOCTYPE
  // rows of the previous test, which declare entities.
  Open("<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
       "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>\n" + SvgInPoints("<rect width='1' height='1'/>"));
  EXPECT_EQ(Js("app.activeDocument.pageItems.length"), "1");
  // A prefixed SVG root, and a file that leaves out every namespace declaration.
  TSimulatedIllustrator prefixed;
  // The default namespace here is a foreign one, so the rectangle without a prefix is not an SVG
  // element and only the prefixed one is drawn.
  OpenSvgText(prefixed, "<svg:svg xmlns:svg='http://www.w3.org/2000/svg' xmlns='urn:other' width='10' height='10'>"
              "<svg:rect id='a' width='1' height='1'/><rect id='foreign' width='1' height='1'/></svg:svg>", "");
  EXPECT_EQ(prefixed.DoJavaScript("app.activeDocument.pageItems.length"), "1");
  TSimulatedIllustrator app;
  // With no namespace declared at all, the plain element names are still taken as SVG.
  OpenSvgText(app, "<svg width='10' height='10'><g id='Named'><rect id='b' width='1' height='1'/></g></svg>", "");
  EXPECT_EQ(app.DoJavaScript("app.activeDocument.layers[0].name"), "Named");
}

TEST_F(SvgImport, NamesTheDocumentAfterItsFile) {
  // The text is passed in directly and the test creates no such file, so the path serves here to
  // name the document. Only its last part becomes the name.
  OpenSvgText(App, SvgInPoints("<rect width='1' height='1'/>"), "some/folder/plate.svg");
  EXPECT_EQ(Js("app.activeDocument.name"), "plate.svg");
  // Searched for and not compared whole, since the full name may put more in front of the given
  // path.
  EXPECT_NE(Js("app.activeDocument.fullName.fsName").find("some/folder/plate.svg"), std::string::npos);
  // A file that cannot be read is reported with the same exception type as bad content, so callers
  // need to catch just one.
  EXPECT_THROW(OpenSvgFile(App, "/nonexistent/file.svg"), ESvgError);
}

}  // namespace
}  // namespace lumar::formats
