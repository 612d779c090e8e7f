#pragma once

// What an opened SVG document keeps for writing it back: its text and parsed tree, the
// elements that became art (indexed by the number in their art's tag), and the map from the
// root's user space to document points. Shared by the importer and the writer; immutable once
// opened.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "formats/svg/uSvgGeometry.h"
#include "formats/svg/uSvgStyleSheet.h"

namespace lumar::formats {

inline constexpr char kSvgNamespace[] = "http://www.w3.org/2000/svg";
inline constexpr char kInkscapeNamespace[] = "http://www.inkscape.org/namespaces/inkscape";
inline constexpr char kSodipodiNamespace[] = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";

class TSvgSource {
 public:
  int Id = 0;              // tags of this document's art start with Id and ":"
  std::string Path;        // the file as given ("" for text opened without a file)
  std::string Text;        // the file's text as parsed: UTF-8, entities expanded (OpenSvgText)
  pugi::xml_document Xml;  // parsed from Text
  // Art tag "<Id>:<n>" names Elements[n]; the default layer (no element) has n = -1.
  std::vector<pugi::xml_node> Elements;
  // Root user space (y down) to document points (y up, artboard's top-left at the origin).
  TSvgMatrix ToDocument;
  double ArtboardWidth = 0;   // points
  double ArtboardHeight = 0;  // points
  std::set<std::string> Ids;  // every id attribute of the file
  TSvgStyleSheet Sheet;       // the rules of every <style> element
  // Whether unprefixed elements are SVG (the default namespace is SVG's or undeclared), the
  // prefixes the root binds to the SVG namespace, and those of Inkscape and Sodipodi.
  bool DefaultIsSvg = true;
  std::set<std::string> SvgPrefixes;
  std::string InkscapePrefix = "inkscape";
  std::string SodipodiPrefix = "sodipodi";

  // What the opening selected, and the top-level items it left out with the reason.
  int SelectedCount = 0;
  std::vector<std::string> Skipped;

  std::string TagPrefix() const { return std::to_string(Id) + ":"; }

  // The element's name without the SVG prefix; "" for elements of other namespaces.
  std::string LocalName(const pugi::xml_node& Node) const;
  // An attribute of the Inkscape or Sodipodi namespace by its local name; null when absent.
  pugi::xml_attribute InkscapeAttribute(const pugi::xml_node& Node, const char* Name) const;
  pugi::xml_attribute SodipodiAttribute(const pugi::xml_node& Node, const char* Name) const;
  // The element's own transform: its transform attribute and, for a nested <svg>, the
  // mapping of its viewport.
  TSvgMatrix ElementTransform(const pugi::xml_node& Node) const;
  // A property as the cascade gives it (uSvgStyleSheet.h): the style attribute, the file's
  // style sheets and the presentation attribute; "" when nothing declares it.
  std::string StyleValue(const pugi::xml_node& Node, const char* Property) const;
  // The same without the style sheets: the style attribute, else the presentation attribute.
  std::string StyleWithoutSheets(const pugi::xml_node& Node, const char* Property) const;
  // Reads the rules of every <style> element (of type text/css or without a type) into Sheet.
  void ReadStyleSheets();
};

// The viewBox to viewport map of preserveAspectRatio for a viewport of Width x Height.
TSvgMatrix ViewBoxTransform(const std::vector<double>& ViewBox, double Width, double Height,
                            const std::string& PreserveAspectRatio);

}  // namespace lumar::formats
