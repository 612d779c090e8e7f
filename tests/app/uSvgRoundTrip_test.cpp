// The SVG path of the whole job, on every example drawing: read through the bridge, nest,
// export, write the file, open the written file again and read the copies back. Each copy
// must be its placement, and the layout read back must pass the engine's own audit; for the
// drawings the reader resolves to the area they fill, the copies of the drawn items resolve
// to their placed areas too.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <pugixml.hpp>

#include "app/uExampleFiles.h"
#include "geometry/uPolygon.h"
#include "geometry/uRegionResolve.h"
#include "hostsim/uSimulatedIllustrator.h"
#include "formats/svg/uSvgExport.h"
#include "formats/uDocumentScripts.h"
#include "formats/svg/uSvgImport.h"
#include "illustrator/uIllustratorDocument.h"
#include "illustrator/uScriptText.h"
#include "nesting/uNestEngine.h"

namespace lumar {
namespace {

using testing::kExamples;

namespace fs = std::filesystem;

double SegmentDistance(const TPointD& P, const TPointD& A, const TPointD& B) {
  const double dx = B.X - A.X, dy = B.Y - A.Y;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(P.X - (A.X + t * dx), P.Y - (A.Y + t * dy));
}

// The largest distance from a vertex of one region to the outline of the other, both ways.
double OutlineDistance(const TPolygonRegion& A, const TPolygonRegion& B) {
  auto one_way = [](const TPolygonRegion& From, const TPolygonRegion& To) {
    double worst = 0;
    for (const TPolygonContour& contour : From.Contours) {
      for (const TPointD& p : contour.Polygon.Points) {
        double nearest = 1e300;
        for (const TPolygonContour& other : To.Contours) {
          const std::vector<TPointD>& q = other.Polygon.Points;
          for (std::size_t i = 0; i < q.size(); ++i)
            nearest = std::min(nearest, SegmentDistance(p, q[i], q[(i + 1) % q.size()]));
        }
        worst = std::max(worst, nearest);
      }
    }
    return worst;
  };
  return std::max(one_way(A, B), one_way(B, A));
}

struct TExample {
  const char* File;
  double Width, Height;  // sheet, mm
};

class SvgRoundTrip : public ::testing::TestWithParam<TExample> {};

TEST_P(SvgRoundTrip, CopiesAreTheirPlacementsAndTheLayoutStillPassesTheAudit) {
  const TExample& example = GetParam();
  TNestSettings settings = DefaultNestSettings();
  settings.SheetWidth = example.Width;
  settings.SheetHeight = example.Height;
  settings.Clearance = 3;
  settings.BorderGap = 5;
  settings.TimeLimitSeconds = 2;

  auto app = std::make_shared<hostsim::TSimulatedIllustrator>();
  const auto source = formats::OpenSvgFile(*app, (kExamples / example.File).string());
  TIllustratorDocument document(app);
  std::string name;
  const std::vector<TNestPart> parts = document.ReadSelection(settings.FlattenTolerance, {}, name);
  ASSERT_GE(parts.size(), 5u);
  const TNestResult layout = CalculateNest(parts, settings, {}, {}, {});
  ASSERT_FALSE(layout.Placements.empty());
  document.ExportNest(layout);
  const std::string written = formats::WriteSvgText(*source, app->DocumentState());
  const double artboard_right = std::stod(app->DoJavaScript("app.activeDocument.artboards[0].artboardRect[2]"));

  // The frame's lower-left corner in the document: 20 mm right of the artboard, its top level
  // with the artboard's top (0).
  const TPointD corner{artboard_right * MillimetresPerPoint + 20, -example.Height};

  auto reopened = std::make_shared<hostsim::TSimulatedIllustrator>();
  formats::OpenSvgText(*reopened, written, "", {formats::TSvgSelection::skAll, {}});
  // Select the copies: every item of the new (frontmost) layer but the frame.
  ASSERT_EQ(reopened->DoJavaScript("var d = app.activeDocument, l = d.layers[0], n = 0; d.selection = null;"
                                   "for (var i = 0; i < l.pageItems.length; i++)"
                                   "  if (l.pageItems[i].name !== 'LEVHA_1') { l.pageItems[i].selected = true; n++; }"
                                   "n"),
            std::to_string(layout.Placements.size()));
  TIllustratorDocument copies(reopened);
  const std::vector<TNestPart> reread = copies.ReadSelection(settings.FlattenTolerance, {}, name);
  ASSERT_EQ(reread.size(), layout.Placements.size());

  // The copies as read back, each a part of its own at its place on the sheet, still keep
  // the gap and the border.
  TNestResult again = layout;
  again.Unplaced.clear();
  again.TotalCount = static_cast<std::int32_t>(reread.size());
  for (std::size_t i = 0; i < reread.size(); ++i) {
    const TNestPlacement& placement = layout.Placements[i];
    // The export writes the placements in order, so the copies come back in that order.
    EXPECT_EQ(reread[i].Name, parts[placement.PartIndex].Name) << i;
    const TPolygonRegion expected = TransformRegion(placement.Geometry, 0, corner);
    const TPolygonRegion actual = TransformRegion(reread[i].Geometry, 0, reread[i].OriginMM);
    ASSERT_EQ(actual.Contours.size(), expected.Contours.size()) << reread[i].Name;
    EXPECT_LE(OutlineDistance(actual, expected), 1e-3) << reread[i].Name;
    TNestPlacement& copy = again.Placements[i];
    copy.PartIndex = static_cast<std::int32_t>(i);
    copy.Angle = 0;
    copy.Translation = TPointD{reread[i].OriginMM.X - corner.X, reread[i].OriginMM.Y - corner.Y};
    copy.Geometry = TransformRegion(reread[i].Geometry, 0, copy.Translation);
  }
  EXPECT_NO_THROW(ValidateNestResult(reread, again));

  // A real renderer reads the written file without complaint.
  const fs::path folder = fs::temp_directory_path() / ("lumar_render_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path svg = folder / example.File, png = folder / "render.png";
  ASSERT_EQ(formats::WriteDrawingFile(svg.string(), written), "");
  const std::string command = "rsvg-convert '" + svg.string() + "' -o '" + png.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u);
  fs::remove_all(folder);
}

// Names of every kind, as a file can spell them, survive read -> nest -> export -> write: the
// copies in the written file carry the very names of their sources, and the parts list shows
// them. (A lone surrogate, even as a reference, is not XML: such files are refused.)
TEST(SvgRoundTripNames, SurviveCharacterReferencesQuotesAndSeparators) {
  struct TName {
    const char* Markup;  // as written in the file
    std::string Read;    // what an XML reader makes of it (WTF-8)
    std::string Shown;   // in the parts list
  };
  const TName names[] = {
      {"plain", "plain", "plain"},
      {"\xC3\x87" "ark \xC4\x9Fi\xC5\x9F", "\xC3\x87" "ark \xC4\x9Fi\xC5\x9F", "\xC3\x87" "ark \xC4\x9Fi\xC5\x9F"},
      {"emoji \xF0\x9F\x98\x80", "emoji \xF0\x9F\x98\x80", "emoji \xF0\x9F\x98\x80"},
      {"pair &#x1F600; by reference", "pair \xF0\x9F\x98\x80 by reference", "pair \xF0\x9F\x98\x80 by reference"},
      {"&#xFFFD;replacement", "\xEF\xBF\xBDreplacement", "\xEF\xBF\xBDreplacement"},
      {"last &#xFFFD;&#x10FFFF;", "last \xEF\xBF\xBD\xF4\x8F\xBF\xBF", "last \xEF\xBF\xBD\xF4\x8F\xBF\xBF"},
      {"q&quot;'\\ &amp; &lt;x&gt;", "q\"'\\ & <x>", "q\"'\\ & <x>"},
      {"line&#x2028;sep&#x2029;", "line\xE2\x80\xA8sep\xE2\x80\xA9", "line\xE2\x80\xA8sep\xE2\x80\xA9"},
  };
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                    "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                    "width=\"200mm\" height=\"200mm\" viewBox=\"0 0 200 200\">\n";
  for (std::size_t i = 0; i < std::size(names); ++i)
    svg += "<rect inkscape:label=\"" + std::string(names[i].Markup) + "\" x=\"" + std::to_string(i * 22) +
           "\" y=\"0\" width=\"20\" height=\"10\"/>\n";
  svg += "</svg>\n";

  auto app = std::make_shared<hostsim::TSimulatedIllustrator>();
  const auto source = formats::OpenSvgText(*app, svg, "");
  TIllustratorDocument document(app);
  std::string document_name;
  TNestSettings settings = DefaultNestSettings();
  settings.SheetWidth = 200;
  settings.SheetHeight = 200;
  settings.TimeLimitSeconds = 1;
  const std::vector<TNestPart> parts = document.ReadSelection(settings.FlattenTolerance, {}, document_name);
  ASSERT_EQ(parts.size(), std::size(names));
  // Each part's name as shown, and the name its copy must carry.
  std::vector<std::string> expected;
  for (const TNestPart& part : parts) {
    const auto name = std::find_if(std::begin(names), std::end(names),
                                   [&](const TName& Name) { return Name.Shown == part.Name; });
    ASSERT_NE(name, std::end(names)) << part.Name;
    expected.push_back(name->Read);
  }
  TNestJobOptions job;
  job.Improve = false;
  const TNestResult layout = CalculateNest(parts, settings, job, {}, {}, {});
  ASSERT_EQ(layout.Placements.size(), parts.size());
  ASSERT_NO_THROW(document.ExportNest(layout));
  const std::string written = formats::WriteSvgText(*source, app->DocumentState());
  EXPECT_TRUE(IsValidUtf8(written));

  // The copies' names, read from the written file by an XML reader.
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(written.c_str()));
  const pugi::xml_node layer = xml.document_element().last_child();
  ASSERT_EQ(std::string(layer.attribute("inkscape:label").value()).rfind("NESTING_RESULT_", 0), 0u);
  std::vector<std::string> copied;
  for (const pugi::xml_node& copy : layer.children("g")) {
    const std::string label = copy.attribute("inkscape:label").value();
    // The copied element keeps its own markup, name included.
    EXPECT_EQ(std::string(copy.first_child().attribute("inkscape:label").value()), label);
    copied.push_back(label);
  }
  // Every placed part's name exactly once (the file lists the copies back to front).
  std::vector<std::string> placed;
  for (const TNestPlacement& placement : layout.Placements) placed.push_back(expected[placement.PartIndex]);
  std::sort(copied.begin(), copied.end());
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(copied, placed);
}

// With the carry option, the open paths and text of a selected group are not read: the part is
// the group's closed members, and the marks travel with the group's copy.
TEST(SvgRoundTripMarks, TravelWithTheirGroupWhenCarried) {
  auto app = std::make_shared<hostsim::TSimulatedIllustrator>();
  const auto source = formats::OpenSvgText(*app, testing::kMarkedDrawing, "");
  TIllustratorDocument document(app);
  std::string name;
  try {
    document.ReadSelection(0.1, {}, name);
    ADD_FAILURE() << "read without the option";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "plate - Yol kapali olmali ve kilavuz ya da kirpma yolu olmamali.");
  }

  const std::vector<TNestPart> parts = document.ReadSelection(0.1, {}, name, true);
  ASSERT_EQ(parts.size(), 2u);
  for (const TNestPart& part : parts) {
    // The rectangle alone, and the disc alone (flattened within 0.1 mm).
    if (part.Name == "tag")
      EXPECT_NEAR(RegionArea(part.Geometry), 800, 1e-6);
    else
      EXPECT_NEAR(RegionArea(part.Geometry), 3.14159265 * 225, 6) << part.Name;
  }
  TNestSettings settings = DefaultNestSettings();
  settings.SheetWidth = 200;
  settings.SheetHeight = 100;
  settings.Clearance = 2;
  settings.BorderGap = 2;
  TNestJobOptions job;
  job.Improve = false;
  const TNestResult layout = CalculateNest(parts, settings, job, {}, {}, {});
  ASSERT_EQ(layout.Placements.size(), 2u);
  ASSERT_NO_THROW(document.ExportNest(layout));
  const std::string written = formats::WriteSvgText(*source, app->DocumentState());
  const std::string result = written.substr(written.find("NESTING_RESULT_"));
  for (const char* mark : {"id=\"engraving-k", "id=\"label-k", ">A1</text>", "id=\"mark-k"})
    EXPECT_NE(result.find(mark), std::string::npos) << mark;
}

// A carried mark that reaches out of the group's closed members is cut with the copy: the part
// holds it as a band, so no neighbour can come nearer to it than the gap.
TEST(SvgRoundTripMarks, AMarkBeyondTheOutlineWidensThePart) {
  auto app = std::make_shared<hostsim::TSimulatedIllustrator>();
  const auto source = formats::OpenSvgText(
      *app,
      "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'><g id='layer'>"
      "<g id='flag'><text x='12' y='18'>F</text><g/><rect x='10' y='10' width='20' height='20'/>"
      "<path id='line' d='M30 20 H50 V25' fill='none' stroke='#000'/></g></g></svg>",
      "");
  TIllustratorDocument document(app);
  std::string name;
  const std::vector<TNestPart> parts = document.ReadSelection(0.1, {}, name, true);
  ASSERT_EQ(parts.size(), 1u);
  const TBoundsD bounds = RegionBounds(parts[0].Geometry);
  EXPECT_NEAR(bounds.MaxX - bounds.MinX, 40 + PinchClosingMM, 1e-4);
  EXPECT_NEAR(RegionArea(parts[0].Geometry), 400 + 25 * 2 * PinchClosingMM, 1e-3);
  EXPECT_EQ(parts[0].Correction, "");
  // Turned, the copy is measured from its first path point, past the text and the empty group.
  TNestResult layout;
  layout.Settings = DefaultNestSettings();
  layout.Settings.SheetWidth = 100;
  layout.Settings.SheetHeight = 100;
  layout.Placements.push_back(TNestPlacement{0, 90, {60, 10}, {}, {}});
  ASSERT_NO_THROW(document.ExportNest(layout));
  const std::string written = formats::WriteSvgText(*source, app->DocumentState());
  EXPECT_NE(written.substr(written.find("NESTING_RESULT_")).find("id=\"line-k"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Examples, SvgRoundTrip,
                         ::testing::Values(TExample{"gaskets.svg", 350, 280}, TExample{"brackets.svg", 420, 300},
                                           TExample{"letters.svg", 420, 297}, TExample{"jigsaw.svg", 300, 260},
                                           TExample{"inkscape-layers.svg", 300, 200},
                                           TExample{"drawings.svg", 300, 230}),
                         [](const ::testing::TestParamInfo<TExample>& Info) {
                           std::string name = fs::path(Info.param.File).stem().string();
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace lumar
