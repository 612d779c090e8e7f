// The cascade of style attribute, <style> sheets and presentation attributes.

#include "formats/svg/uSvgStyleSheet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lumar::formats {
namespace {

// One row of the cascade table. Sheet is spliced into the document as raw XML, so it must hold no
// unescaped "<" or "&". Element brings its own quotes, as in class='a'.
struct TCascadeCase {
  const char* Label;
  const char* Sheet;
  const char* Element;  // attributes of <path id="t" …/>, inside <g id="outer" class="layer"><g id="inner">
  // An empty string means that no declaration reaches the path, so a selector that must not match
  // is told apart from one that sets a value.
  const char* Expected;  // fill-rule of #t
};

// Wraps the row in a small SVG document, loads each <style> directly under the root into a fresh
// sheet, and asks that sheet for the path's fill-rule. Nothing carries over between rows.
std::string FillRule(const TCascadeCase& Case) {
  const std::string text = std::string("<svg xmlns='http://www.w3.org/2000/svg'><style>") + Case.Sheet +
                           "</style><g id='outer' class='layer'><g id='inner'><path id='t' " + Case.Element +
                           "/></g></g></svg>";
  pugi::xml_document xml;
  // EXPECT is used because the fatal ASSERT macros need a function returning void. A parse failure
  // is recorded and the lookup still runs.
  EXPECT_TRUE(xml.load_string(text.c_str()));
  TSvgStyleSheet sheet;
  for (const pugi::xml_node& style : xml.document_element().children("style")) sheet.Add(style.text().get());
  // The search takes the first node with id "t". A node without an id gives an empty string and
  // not null, which strcmp needs.
  const pugi::xml_node target =
      xml.find_node([](const pugi::xml_node& N) { return std::strcmp(N.attribute("id").value(), "t") == 0; });
  return sheet.Value(target, "fill-rule", [](const pugi::xml_node& N) { return std::string(N.name()); });
}

TEST(SvgStyleSheet, CascadesByImportanceOriginSpecificityAndOrder) {
  // Each row sets two sources against each other, often with the expected loser placed last so
  // that order alone would give the wrong answer. For example, "path.a" counts a class and a type
  // and so beats the later ".a", which counts one class. In the child rows "#inner" is the direct
  // parent, while ".layer" is the grandparent and satisfies only the descendant form.
  const TCascadeCase cases[] = {
      {"nothing", "", "", ""},
      {"attribute alone", "", "fill-rule='evenodd'", "evenodd"},
      {"any rule beats the attribute", "path{fill-rule:nonzero}", "fill-rule='evenodd'", "nonzero"},
      {"universal rule beats the attribute", "*{fill-rule:nonzero}", "fill-rule='evenodd'", "nonzero"},
      {"class beats type", ".a{fill-rule:evenodd} path{fill-rule:nonzero}", "class='a'", "evenodd"},
      {"id beats classes", "#t{fill-rule:evenodd} .a.b.c{fill-rule:nonzero}", "class='a b c'", "evenodd"},
      {"later rule of equal weight wins", ".a{fill-rule:nonzero} .b{fill-rule:evenodd}", "class='b a'", "evenodd"},
      {"earlier rule of more weight wins", "path.a{fill-rule:evenodd} .a{fill-rule:nonzero}", "class='a'", "evenodd"},
      {"inline beats any rule", "#t{fill-rule:nonzero}", "style='fill-rule:evenodd'", "evenodd"},
      {"important rule beats inline", ".a{fill-rule:nonzero !important}", "class='a' style='fill-rule:evenodd'",
       "nonzero"},
      {"important inline beats important rule", "#t{fill-rule:nonzero!important}",
       "style='fill-rule:evenodd !important'", "evenodd"},
      {"important weak rule beats strong normal", "path{fill-rule:evenodd!important} #t{fill-rule:nonzero}", "",
       "evenodd"},
      {"descendant", ".layer path{fill-rule:evenodd}", "", "evenodd"},
      {"child needs the parent", ".layer > path{fill-rule:evenodd}", "", ""},
      {"child of the parent", "#inner>path{fill-rule:evenodd}", "", "evenodd"},
      {"descendant chain", "g.layer g path#t{fill-rule:evenodd}", "", "evenodd"},
      {"wrong ancestor", ".other path{fill-rule:evenodd}", "", ""},
      {"list", "rect, .x, path{fill-rule:evenodd}", "", "evenodd"},
      {"unsupported selector matches nothing", "path:hover{fill-rule:evenodd} path[id]{fill-rule:evenodd}", "", ""},
      {"unsupported member of a list only", "path:hover, path{fill-rule:evenodd}", "", "evenodd"},
      {"class is a whole word", ".ab{fill-rule:evenodd}", "class='a abc'", ""},
      {"comments and at-rules left out",
       "/* path{fill-rule:evenodd} */ @import url(x.css); @media print { path{fill-rule:nonzero} } "
       "path{fill-rule:evenodd}",
       "", "evenodd"},
      {"last declaration in a rule", ".a{fill-rule:nonzero;fill-rule:evenodd}", "class='a'", "evenodd"},
      {"semicolon inside url", ".a{fill:url(data:x;y);fill-rule:evenodd}", "class='a'", "evenodd"},
      {"property names ignore case", ".a{FILL-RULE:evenodd}", "class='a'", "evenodd"},
  };
  // A mismatch prints the label and the loop goes on, so one run shows every failing row.
  for (const TCascadeCase& c : cases) EXPECT_EQ(FillRule(c), c.Expected) << c.Label;
}

}  // namespace
}  // namespace lumar::formats
