/*
 * Answers questions about single elements of the parsed tree: which SVG element a node is, which
 * matrix it applies and what a style property is worth. LocalName decides by DefaultIsSvg and
 * SvgPrefixes, so both must be set before style sheets are read or styles and transforms are asked
 * for. ReadStyleSheets then fills Sheet, to which StyleValue passes its queries, with LocalName as
 * a callback because the sheet knows nothing of namespaces. ElementTransform places nested
 * viewports with the help of ViewBoxTransform.
 */
#include "formats/svg/uSvgSource.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace lumar::formats {

namespace {

std::string Trim(const std::string& Text) {
  const char* spaces = " \t\r\n\f";
  const std::size_t first = Text.find_first_not_of(spaces);
  if (first == std::string::npos) return "";
  return Text.substr(first, Text.find_last_not_of(spaces) - first + 1);
}

pugi::xml_attribute PrefixedAttribute(const pugi::xml_node& Node, const std::string& Prefix, const char* Name) {
  return Node.attribute((Prefix + ":" + Name).c_str());
}

}  // namespace

// With "svg" in SvgPrefixes, "svg:rect" gives "rect"; a prefix outside the set gives "", which
// equals no element name that callers compare with.
std::string TSvgSource::LocalName(const pugi::xml_node& Node) const {
  const char* name = Node.name();
  const char* colon = std::strchr(name, ':');
  if (!colon) return DefaultIsSvg ? name : "";
  return SvgPrefixes.count(std::string(name, colon)) ? colon + 1 : "";
}

pugi::xml_attribute TSvgSource::InkscapeAttribute(const pugi::xml_node& Node, const char* Name) const {
  return PrefixedAttribute(Node, InkscapePrefix, Name);
}

pugi::xml_attribute TSvgSource::SodipodiAttribute(const pugi::xml_node& Node, const char* Name) const {
  return PrefixedAttribute(Node, SodipodiPrefix, Name);
}

TSvgMatrix TSvgSource::ElementTransform(const pugi::xml_node& Node) const {
  TSvgMatrix own = ParseTransformList(Node.attribute("transform").value());
  if (LocalName(Node) != "svg" || Node == Xml.document_element()) return own;
  // A nested viewport: placed at (x, y); its viewBox, when it has one, fitted into it.
  const double x = ParseLength(Node.attribute("x").value()[0] ? Node.attribute("x").value() : "0", 0, "x");
  const double y = ParseLength(Node.attribute("y").value()[0] ? Node.attribute("y").value() : "0", 0, "y");
  TSvgMatrix inner = Translation(x, y);
  const pugi::xml_attribute box = Node.attribute("viewBox");
  const char* width = Node.attribute("width").value();
  const char* height = Node.attribute("height").value();
  // A percentage has no reference size here, so such a viewport gets only its (x, y) offset.
  // ViewBoxTransform divides by the viewBox sizes, hence the test that both are positive.
  if (box && width[0] && height[0] && !std::strchr(width, '%') && !std::strchr(height, '%')) {
    const std::vector<double> view_box = ParseNumberList(box.value());
    if (view_box.size() == 4 && view_box[2] > 0 && view_box[3] > 0)
      inner = inner.Times(ViewBoxTransform(view_box, ParseLength(width, 0, "width"), ParseLength(height, 0, "height"),
                                           Node.attribute("preserveAspectRatio").value()));
  }
  return own.Times(inner);
}

std::string TSvgSource::StyleValue(const pugi::xml_node& Node, const char* Property) const {
  return Sheet.Value(Node, Property, [this](const pugi::xml_node& N) { return LocalName(N); });
}

std::string TSvgSource::StyleWithoutSheets(const pugi::xml_node& Node, const char* Property) const {
  // With no rules in it, Value skips the sheet lookup and the other sources remain.
  static const TSvgStyleSheet kNoSheet;
  return kNoSheet.Value(Node, Property, [this](const pugi::xml_node& N) { return LocalName(N); });
}

void TSvgSource::ReadStyleSheets() {
  struct TStyles : pugi::xml_tree_walker {
    const TSvgSource* Source;
    std::vector<pugi::xml_node> Found;
    bool for_each(pugi::xml_node& Node) override {
      if (Node.type() == pugi::node_element && Source->LocalName(Node) == "style") Found.push_back(Node);
      return true;
    }
  } styles;
  styles.Source = this;
  Xml.traverse(styles);
  // The walk collects in document order, and Add numbers rules as they come, so of equally
  // specific rules the one later in the file wins. A second call would append all rules again.
  for (const pugi::xml_node& style : styles.Found) {
    const std::string type = Trim(style.attribute("type").value());
    if (!type.empty() && type != "text/css") continue;
    std::string text;
    for (const pugi::xml_node& child : style.children())
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    Sheet.Add(text);
  }
}

TSvgMatrix ViewBoxTransform(const std::vector<double>& ViewBox, double Width, double Height,
                            const std::string& PreserveAspectRatio) {
  std::stringstream words(PreserveAspectRatio);
  std::string align = "xMidYMid", mode = "meet", word;
  if (words >> word) {
    if (word == "defer" && !(words >> word)) word = "xMidYMid";
    align = word;
    if (words >> word) mode = word;
  }
  double sx = Width / ViewBox[2], sy = Height / ViewBox[3];
  double dx = 0, dy = 0;
  if (align != "none") {
    // A viewBox "0 0 100 50" in a 200 x 200 viewport has scales 2 and 4. "meet" takes 2 and leaves
    // 100 spare in height, so YMid shifts by 50; "slice" takes 4, and the spare width of -200
    // makes xMid shift by -100.
    sx = sy = mode == "slice" ? std::max(sx, sy) : std::min(sx, sy);
    const double spare_x = Width - ViewBox[2] * sx, spare_y = Height - ViewBox[3] * sy;
    if (align.find("xMid") != std::string::npos) dx = spare_x / 2;
    if (align.find("xMax") != std::string::npos) dx = spare_x;
    if (align.find("YMid") != std::string::npos) dy = spare_y / 2;
    if (align.find("YMax") != std::string::npos) dy = spare_y;
  }
  // Subtracting the scaled viewBox origin makes that corner land on (dx, dy).
  return {sx, 0, 0, sy, dx - ViewBox[0] * sx, dy - ViewBox[1] * sy};
}

}  // namespace lumar::formats
