// The internal entities of a DOCTYPE, as Illustrator's SVG export writes them for its
// namespaces: plain text entities are expanded before the XML reader sees the file; parameter,
// external and nested entities and expansions beyond the size limit are refused in Turkish.

#include "formats/svg/uSvgEntities.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/uSvgFixture.h"
#include "illustrator/uScriptText.h"

namespace lumar::formats {
namespace {

// A file as Illustrator 10 to CC write it (shortened): the namespaces as entities.
const char kIllustratorFile[] = R"svg(<?xml version="1.0" encoding="utf-8"?>
<!-- Generator: Adobe Illustrator 16.0.0, SVG Export Plug-In . SVG Version: 6.00 Build 0)  -->
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd" [
	<!ENTITY ns_extend "http://ns.adobe.com/Extensibility/1.0/">
	<!ENTITY ns_ai "http://ns.adobe.com/AdobeIllustrator/10.0/">
	<!ENTITY ns_graphs "http://ns.adobe.com/Graphs/1.0/">
	<!ENTITY ns_vars "http://ns.adobe.com/Variables/1.0/">
	<!ENTITY ns_imrep "http://ns.adobe.com/ImageReplacement/1.0/">
	<!ENTITY ns_sfw "http://ns.adobe.com/SaveForWeb/1.0/">
	<!ENTITY ns_custom "http://ns.adobe.com/GenericCustomNamespace/1.0/">
	<!ENTITY ns_adobe_xpath "http://ns.adobe.com/XPath/1.0/">
	<!ENTITY ns_svg "http://www.w3.org/2000/svg">
	<!ENTITY ns_xlink "http://www.w3.org/1999/xlink">
]>
<svg version="1.1" id="Layer_1" xmlns:x="&ns_extend;" xmlns:i="&ns_ai;" xmlns:graph="&ns_graphs;"
	 xmlns="&ns_svg;" xmlns:xlink="&ns_xlink;" x="0px" y="0px" width="200px" height="100px"
	 viewBox="0 0 200 100" enable-background="new 0 0 200 100" xml:space="preserve">
<switch>
	<foreignObject requiredExtensions="&ns_ai;" x="0" y="0" width="1" height="1">
		<i:pgfRef  xlink:href="#adobe_illustrator_pgf">
		</i:pgfRef>
	</foreignObject>
	<g i:extraneous="self">
		<rect id="plate" x="10" y="10" fill="#231F20" width="60" height="40"/>
		<polygon id="wedge" fill="#231F20" points="100,10 160,10 100,60 	"/>
	</g>
</switch>
<i:pgf  id="adobe_illustrator_pgf">
	<![CDATA[
	eJzdvWuTHbeRIPq9I/o/nPthInZu3KELVYV6TGxshB7W2PZYGlt+jEfjaCmobV2GVi8
	]]>
</i:pgf>
</svg>
)svg";

// Each case passes a whole file as text to the expander and compares the result byte for byte,
// DOCTYPE included: the declarations must come through untouched while references after them are
// replaced. Cases run without the simulated application, so a failure here points at the expansion
// itself and not at the import built on it.
TEST(SvgEntities, ExpandsPlainTextEntitiesWhereTheXmlReaderWould) {
  // The three values cover different rules: a is plain, q holds double quotes, two holds a line
  // break and a tab. In an attribute the CR LF pair becomes one space and the tab another, so x
  // and y end up two spaces apart; in text the pair becomes the single reference &#10; and the tab
  // stays as it is.
  const std::string doctype = "<!DOCTYPE svg [<!ENTITY a \"A\"><!ENTITY q 'say \"hi\"'><!ENTITY two \"x\r\n\ty\">]>";
  struct {
    const char* What;
    std::string Text, Expanded;  // Expanded "" : unchanged, no entities declared
  } const cases[] = {
      {"attribute and text", doctype + "<svg id='&a;' class=\"&a;-&a;\">&a;&a;</svg>",
       doctype + "<svg id='A' class=\"A-A\">AA</svg>"},
      // In an attribute the value's quotes become references and its white space spaces (XML's
      // attribute value normalisation); in text a line break is written as a reference, so
      // that the file's line numbers stay.
      {"quotes and line breaks", doctype + "<svg t=\"&q;\" u='&q;' v='&two;'>&two;&q;</svg>",
       doctype + "<svg t=\"say &quot;hi&quot;\" u='say &quot;hi&quot;' v='x  y'>x&#10;\ty" + "say \"hi\"</svg>"},
      {"left to the XML reader", doctype + "<svg a='&amp;&lt;&#38;&#x26;&b;&a' b='&a ;'>&unknown; &a</svg>",
       doctype + "<svg a='&amp;&lt;&#38;&#x26;&b;&a' b='&a ;'>&unknown; &a</svg>"},
      {"not in comments, CDATA and instructions",
       doctype + "<svg><!-- &a; --><![CDATA[&a;]]><?pi &a;?><t>&a;</t></svg>",
       doctype + "<svg><!-- &a; --><![CDATA[&a;]]><?pi &a;?><t>A</t></svg>"},
      {"'>' inside a value", doctype + "<svg a='>&a;>'>&a;</svg>", doctype + "<svg a='>A>'>A</svg>"},
      {"the first declaration counts, predefined ones are left",
       "<!DOCTYPE svg [<!ENTITY a 'one'><!ENTITY a 'two'><!ENTITY gt '>'>]><svg>&a;&gt;</svg>",
       "<!DOCTYPE svg [<!ENTITY a 'one'><!ENTITY a 'two'><!ENTITY gt '>'>]><svg>one&gt;</svg>"},
      {"other declarations, comments and a byte order mark",
       "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- c -->\n<!DOCTYPE svg PUBLIC 'p' 's' [\n<!-- ]> -->\n"
       "<!ELEMENT svg ANY><!ATTLIST svg a CDATA '>'><?pi ]>?>\n<!ENTITY a ']>'>\n]>\n<svg>&a;</svg>",
       "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- c -->\n<!DOCTYPE svg PUBLIC 'p' 's' [\n<!-- ]> -->\n"
       "<!ELEMENT svg ANY><!ATTLIST svg a CDATA '>'><?pi ]>?>\n<!ENTITY a ']>'>\n]>\n<svg>]></svg>"},
      {"no DOCTYPE", "<svg a='&a;'>&a;</svg>", ""},
      {"a DOCTYPE without entities", "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x.dtd'><svg/>", ""},
  };
  for (const auto& c : cases) {
    // The expander rewrites its argument in place, so it works on a copy and c.Text stays
    // available for the comparison of unchanged files below.
    std::string text = c.Text;
    // The result tells whether the DOCTYPE declares entities, not whether the text changed: the
    // case left to the XML reader expects true although its text comes back the same.
    const bool declares = ExpandSvgEntities(text, kMaxSvgBytes);
    EXPECT_EQ(declares, !c.Expanded.empty()) << c.What;
    // With an empty Expanded the text must equal the input exactly, so a file without entity
    // declarations keeps even a reference such as &a; for the XML reader to judge.
    EXPECT_EQ(text, c.Expanded.empty() ? c.Text : c.Expanded) << c.What;
  }
}

using SvgEntitiesImport = SvgTest;

// A full round trip: the file is opened, a layout is exported into the document, the result is
// written from the source together with the document's state, and the written text is opened again
// in a fresh application, so nothing left in the first one can hide an error.
TEST_F(SvgEntitiesImport, OpensAnIllustratorFileWithNamespaceEntitiesAndWritesItBack) {
  const auto source = Open(kIllustratorFile);
  EXPECT_EQ(SvgSelectedCount(*source), 1);  // the group holding the two parts
  // The rect and the polygon. The foreignObject beside their group and the i:pgf data after the
  // switch add no paths.
  EXPECT_EQ(Js("app.activeDocument.pathItems.length"), "2");
  // An assertion that stops the test, because the writer below takes the document state this
  // script leaves behind.
  ASSERT_EQ(Js(ExportScript({90}, 300, 0)), "1");
  const std::string written = WriteSvgText(*source, App.DocumentState());
  EXPECT_TRUE(IsValidUtf8(written));
  // The DOCTYPE is kept; the references are its values now, in the copy too.
  EXPECT_NE(written.find("<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">"), std::string::npos);
  // The declarations spell the names without an ampersand, so this search can cover the whole
  // file, the kept DOCTYPE included, and still match nothing but references left unexpanded.
  EXPECT_EQ(written.find("&ns_"), std::string::npos);
  EXPECT_NE(written.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  TSimulatedIllustrator reopened;
  const auto again = OpenSvgText(reopened, written, "", {TSvgSelection::skLayer, {"NESTING_RESULT_T"}});
  EXPECT_EQ(SvgSelectedCount(*again), 2);  // the frame and the copy
  // Two source paths, their two copies and the frame: 2 + 2 + 1.
  EXPECT_EQ(reopened.DoJavaScript("app.activeDocument.pathItems.length"), "5");
}

TEST_F(SvgEntitiesImport, NamesComeFromEntitiesAndErrorsKeepTheirLines) {
  // The quotes in the name must survive two steps: the expansion writes them as &quot; inside the
  // attribute, and the XML reader turns them back into quotes for the layer's name.
  Open("<!DOCTYPE svg [\n<!ENTITY name 'Çizim \"1\"'>\n<!ENTITY long 'a\nb\nc'>\n]>\n" +
       SvgInPoints("<g inkscape:label='&name;' id='l'><text>&long;</text><rect width='1' height='1'/></g>"));
  EXPECT_EQ(Js("app.activeDocument.layers[0].name"), "Çizim \"1\"");
  // The rect is on line 5 of the file; the expanded text would put it on line 7.
  const std::string message =
      OpenError("<!DOCTYPE svg [<!ENTITY long 'a\nb\nc'>]>\n" + SvgInPoints("<text>&long;</text>\n<rect width='-1'/>"));
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the message free.
  EXPECT_EQ(message.rfind("SVG öğesi okunamadı: <rect> (satır 5)", 0), 0u) << message;
}

TEST_F(SvgEntitiesImport, RefusesParameterExternalAndNestedEntitiesAndLargeExpansions) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
  std::string laughs = "<!DOCTYPE svg [\n <!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    // The first name carries no number, so lol1 refers to lol and lol2 to lol1.
    const std::string previous = i == 1 ? "lol" : "lol" + std::to_string(i - 1);
    laughs += " <!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&" + previous + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n" + svg + "<text>&lol9;</text></svg>";
  // 1 MB of value, referenced 40 times: 40 MB.
  std::string large = "<!DOCTYPE svg [<!ENTITY big '" + std::string(1 << 20, 'x') + "'>]>" + svg + "<text>";
  // The file itself stays near 1 MB, well below the 32 MB limit, so it is the expanded size that
  // has to be refused.
  for (int i = 0; i < 40; ++i) large += "&big;";
  large += "</text></svg>";
  std::string large_attribute = "<!DOCTYPE svg [<!ENTITY big '" + std::string(1 << 20, 'x') + "'>]>" + svg + "<g";
  // The same amount spread over attributes, whose values are expanded by different rules than
  // text. The names run from a0 to a39 because XML forbids repeating an attribute in one element.
  for (int i = 0; i < 40; ++i) large_attribute += " a" + std::to_string(i) + "='&big;'";
  large_attribute += "/></svg>";
  struct {
    const char* What;
    std::string Text;
    std::string Message;
  } const cases[] = {
      {"billion laughs", laughs,
       "SVG dosyasındaki DOCTYPE (satır 3): başka varlıklara başvuran varlıklar (iç içe varlıklar) kabul edilmiyor: "
       "\"lol1\"."},
      {"a character reference in a value", "<!DOCTYPE svg [<!ENTITY c '&#60;'>]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): başka varlıklara başvuran varlıklar"},
      {"markup in a value", "<!DOCTYPE svg [<!ENTITY m '<g/>'>]>" + svg + "&m;</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): işaretleme içeren varlıklar kabul edilmiyor: \"m\"."},
      {"external, SYSTEM", "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>" + svg + "&x;</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): dış varlıklar (SYSTEM, PUBLIC) kabul edilmiyor: \"x\"."},
      {"external, PUBLIC", "<!DOCTYPE svg [\n<!ENTITY x PUBLIC '-//x' 'http://example.com/x'>]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 2): dış varlıklar (SYSTEM, PUBLIC) kabul edilmiyor: \"x\"."},
      {"parameter entity", "<!DOCTYPE svg [<!ENTITY % p 'x'>]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): parametre varlıkları (<!ENTITY % …>) kabul edilmiyor."},
      {"parameter entity reference", "<!DOCTYPE svg [<!ENTITY a 'x'> %p;]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): parametre varlıkları (%) kabul edilmiyor."},
      {"a value with %", "<!DOCTYPE svg [<!ENTITY a '%p;'>]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): parametre varlıklarına başvuran varlıklar kabul edilmiyor: \"a\"."},
      {"malformed declaration", "<!DOCTYPE svg [<!ENTITY a>]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): varlık tanımı bozuk: \"a\"."},
      {"declaration without a name", "<!DOCTYPE svg [<!ENTITY 'x'>]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): varlık tanımı bozuk."},
      {"declaration without a space", "<!DOCTYPE svg [<!ENTITYa 'x'>]>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): varlık tanımı bozuk."},
      {"unfinished DOCTYPE", "<!DOCTYPE svg [<!ENTITY a 'x'>" + svg + "</svg>",
       "SVG dosyasındaki DOCTYPE (satır 1): tanım bozuk ya da bitmiyor."},
      {"too large in text", large, "SVG dosyasındaki varlıklar açılınca metin çok büyüyor: en fazla 32 MB okunur."},
      {"too large in attributes", large_attribute,
       "SVG dosyasındaki varlıklar açılınca metin çok büyüyor: en fazla 32 MB okunur."},
  };
  for (const auto& c : cases) {
    const std::string message = OpenError(c.Text);
    // Compares just the first c.Message.size() bytes, so a case may give the beginning of a
    // message; a message shorter than that still fails.
    EXPECT_EQ(message.compare(0, c.Message.size(), c.Message), 0) << c.What << ": " << message;
    // App is shared by the whole loop, so a document left behind by one refused file would also
    // show in the cases after it.
    EXPECT_EQ(App.DocumentsCount(), 0) << c.What;
  }
}

}  // namespace
}  // namespace lumar::formats
