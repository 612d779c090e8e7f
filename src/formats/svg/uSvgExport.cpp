/*
 * Adds the layers that a document state holds beyond the source drawing to the source's SVG text,
 * which is otherwise passed through unchanged. WriteSvgText finds the state's document by its
 * layer tags, TWriter turns the layers without such a tag into markup, and RootEnd gives the place
 * to insert it. An item whose tag leads to a source element becomes a copy of that element's XML;
 * other paths are written anew from their points, mapped from document points back to the source's
 * user space. The set of used ids and the copy counter last for the whole run, so new ids stay
 * distinct across layers.
 */
#include "formats/svg/uSvgExport.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "formats/svg/uSvgSource.h"
#include "formats/uDocumentScripts.h"
#include "illustrator/uScriptText.h"

namespace lumar::formats {

namespace {

using nlohmann::json;

// Properties an element takes from its ancestors unless it sets them itself.
const char* const kInheritedProperties[] = {
    "clip-rule", "color", "color-interpolation", "color-rendering", "cursor", "direction", "fill", "fill-opacity",
    "fill-rule", "font-family", "font-size", "font-size-adjust", "font-stretch", "font-style", "font-variant",
    "font-weight", "image-rendering", "letter-spacing", "marker-start", "marker-mid", "marker-end", "paint-order",
    "pointer-events", "shape-rendering", "stroke", "stroke-dasharray", "stroke-dashoffset", "stroke-linecap",
    "stroke-linejoin", "stroke-miterlimit", "stroke-opacity", "stroke-width", "text-anchor", "text-rendering",
    "visibility", "word-spacing", "writing-mode"};

// Plain to_chars gives the shortest digits that read back as the same double and ignores the
// locale, so the decimal mark is a point. Such a result takes at most 24 characters, which the
// buffer holds.
void WriteNumber(std::string& Out, double Value) {
  if (Value == 0) Value = 0;  // no "-0"
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  Out.append(buffer, result.ptr);
}

// A lone surrogate of a WTF-8 text (an XML reader makes one of "&#xD800;") as that
// character reference again, so the file stays UTF-8 and reads back as the same name.
std::string SurrogatesAsReferences(std::string Text) {
  // Surrogates start with byte 0xED in this encoding, but so do U+D000 to U+D7FF, so this test
  // only spares other texts the loop. The decoded value decides below.
  if (Text.find('\xED') == std::string::npos) return Text;
  std::string out;
  out.reserve(Text.size() + 8);
  for (std::size_t i = 0; i < Text.size();) {
    char32_t code = 0;
    const std::size_t length = static_cast<unsigned char>(Text[i]) == 0xED ? DecodeWtf8(Text, i, code) : 0;
    if (length == 3 && code >= 0xD800 && code <= 0xDFFF) {
      static const char* kHex = "0123456789ABCDEF";
      out += "&#x";
      // Takes four bits at a time from the top: U+D800 gives D, 8, 0, 0 and so "&#xD800;".
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
      out += ';';
      i += 3;
    } else {
      out += Text[i++];
    }
  }
  return out;
}

// Text for an attribute value between double quotes; characters XML 1.0 cannot hold are left
// out, lone surrogates are written as references.
std::string Escape(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (const char ch : Text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        // The cast matters where char is signed: bytes of multi-byte characters would be negative
        // there and be dropped as control characters.
        if (static_cast<unsigned char>(ch) >= 0x20) out += ch;
    }
  }
  // This has to come after the loop, which would turn the "&" of a finished reference into
  // "&amp;".
  return SurrogatesAsReferences(std::move(out));
}

// Properties a style sheet may give an element that change what the copy draws.
const char* const kStyledProperties[] = {"display", "visibility", "opacity", "fill", "fill-opacity", "fill-rule",
                                         "stroke", "stroke-width", "stroke-opacity", "stroke-linecap",
                                         "stroke-linejoin", "stroke-dasharray", "clip-rule", "clip-path", "mask"};

// Accepts ASCII only, and a digit, "-" or "." not in first place. The colon is left out, so ids
// made here never look like prefixed names.
bool IsIdCharacter(char Ch, bool First) {
  const bool letter = (Ch >= 'A' && Ch <= 'Z') || (Ch >= 'a' && Ch <= 'z') || Ch == '_';
  return First ? letter : letter || (Ch >= '0' && Ch <= '9') || Ch == '-' || Ch == '.';
}

// Characters that may continue an id inside a reference ("url(#a.b-c)").
bool IsReferenceCharacter(char Ch) {
  // Wider than what UniqueId accepts, because ids already in the source may hold a colon or
  // non-ASCII bytes. Stopping early would look up "a" for "#a:b" and could rename the wrong
  // reference.
  return IsIdCharacter(Ch, false) || Ch == ':' || static_cast<unsigned char>(Ch) >= 0x80;
}

// Writes the new layers of one source. It keeps a reference to the source, which must outlive it,
// but its own copy of the used ids, which grows as names are given out.
class TWriter {
 public:
  TWriter(const TSvgSource& Source) : S(Source), FUsedIds(Source.Ids), FFromDocument(Source.ToDocument.Inverse()) {
    const pugi::xml_node root = S.Xml.document_element();
    // A prefix the root does not declare has to be declared on the written layers, or the
    // attributes using it would be unbound. The Sodipodi one is needed only on locked layers.
    FDeclareInkscape = !root.attribute(("xmlns:" + S.InkscapePrefix).c_str());
    FDeclareSodipodi = !root.attribute(("xmlns:" + S.SodipodiPrefix).c_str());
  }

  std::string Layers(const json& Document);

 private:
  std::string UniqueId(const std::string& Base);
  void NameAttributes(std::string& Out, const std::string& Name);
  void WriteLayer(std::string& Out, const json& Layer);
  void WriteItem(std::string& Out, const json& Item);
  void WritePathData(std::string& Out, const json& Path);
  void WriteCopy(std::string& Out, const json& Item, const pugi::xml_node& Element);
  bool OwnTag(const json& Record, long& Index) const;

  const TSvgSource& S;
  std::set<std::string> FUsedIds;
  TSvgMatrix FFromDocument;
  bool FDeclareInkscape = false;
  bool FDeclareSodipodi = false;
  int FCopies = 0;
};

// True when the tag is the source's prefix followed by a whole number and nothing else: after the
// prefix, "12" gives 12 while "12x" or nothing fails. A negative number passes, so callers that
// use Index must check its range. Index may have changed even when the result is false.
bool TWriter::OwnTag(const json& Record, long& Index) const {
  const auto tag = Record.find("tag");
  if (tag == Record.end() || !tag->is_string()) return false;
  const std::string& text = tag->get_ref<const std::string&>();
  const std::string prefix = S.TagPrefix();
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  const char* first = text.data() + prefix.size();
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), Index);
  return error == std::errc() && end == text.data() + text.size();
}

// Returns an empty string when Base cannot serve as an id, and callers then write none. Otherwise
// the result is reserved at once: with "cut" and "cut-2" taken, "cut" gives "cut-3".
std::string TWriter::UniqueId(const std::string& Base) {
  if (Base.empty() || !IsIdCharacter(Base[0], true)) return "";
  for (const char ch : Base)
    if (!IsIdCharacter(ch, false)) return "";
  std::string id = Base;
  for (int n = 2; FUsedIds.count(id); ++n) id = Base + "-" + std::to_string(n);
  FUsedIds.insert(id);
  return id;
}

// The label carries the full name even when the id had to get a number or was dropped.
void TWriter::NameAttributes(std::string& Out, const std::string& Name) {
  const std::string id = UniqueId(Name);
  if (!id.empty()) Out += " id=\"" + id + "\"";
  if (!Name.empty()) Out += " " + S.InkscapePrefix + ":label=\"" + Escape(Name) + "\"";
}

void TWriter::WriteLayer(std::string& Out, const json& Layer) {
  Out += "<g";
  NameAttributes(Out, Layer.value("name", ""));
  Out += " " + S.InkscapePrefix + ":groupmode=\"layer\"";
  if (FDeclareInkscape) Out += " xmlns:" + S.InkscapePrefix + "=\"" + kInkscapeNamespace + "\"";
  if (!Layer.value("visible", true)) Out += " style=\"display:none\"";
  if (Layer.value("locked", false)) {
    Out += " " + S.SodipodiPrefix + ":insensitive=\"true\"";
    if (FDeclareSodipodi) Out += " xmlns:" + S.SodipodiPrefix + "=\"" + kSodipodiNamespace + "\"";
  }
  Out += ">\n";
  const json& children = Layer.at("children");
  // The test comes before the decrement because i is unsigned; an empty layer makes no pass.
  for (std::size_t i = children.size(); i-- > 0;) WriteItem(Out, children[i]);
  Out += "</g>\n";
}

// Appends one subpath to an open d attribute, so several calls can build one compound path.
// Offsets 0, 2 and 4 pick a point's anchor, left handle and right handle.
void TWriter::WritePathData(std::string& Out, const json& Path) {
  const json& points = Path.at("points");
  const std::size_t n = points.size();
  if (n == 0) return;
  // Each point is [ax, ay, lx, ly, rx, ry, type] in document points.
  auto at = [&](std::size_t I, int Offset) {
    const json& p = points[I];
    return FFromDocument.Apply({p.at(Offset).get<double>(), p.at(Offset + 1).get<double>()});
  };
  auto pair = [&](const TSvgPoint& P) {
    WriteNumber(Out, P.X);
    Out += ' ';
    WriteNumber(Out, P.Y);
  };
  // Right after the opening quote no space is needed; a later subpath is set apart from the one
  // before.
  Out += Out.empty() || Out.back() == '"' ? "M" : " M";
  pair(at(0, 0));
  const bool closed = Path.value("closed", false);
  // A closed path has one more segment, from the last point back to the first: four points give
  // four segments closed and three open.
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const std::size_t j = (i + 1) % n;
    const json& p = points[i];
    const json& q = points[j];
    // A segment is a line when both handles facing it lie exactly on their anchors. The stored
    // values are compared, before the matrix could bring in rounding.
    const bool straight = p.at(0) == p.at(4) && p.at(1) == p.at(5) && q.at(0) == q.at(2) && q.at(1) == q.at(3);
    if (straight) {
      // j is 0 only for the last segment of a closed path, so leaving the loop skips nothing else.
      // A curved closing segment is still written in full, as Z can only draw a line.
      if (closed && j == 0) break;  // Z draws the closing line
      Out += " L";
    } else {
      Out += " C";
      pair(at(i, 4));
      Out += ' ';
      pair(at(j, 2));
      Out += ' ';
    }
    pair(at(j, 0));
  }
  if (closed) Out += " Z";
}

void TWriter::WriteItem(std::string& Out, const json& Item) {
  const std::string type = Item.value("type", "");
  long index = -1;
  // The index comes from the document state, so it is checked against the element list before use.
  // A tagged item is copied whole, and its children in the state are not visited.
  if (type != "Layer" && OwnTag(Item, index) && index >= 0 && static_cast<std::size_t>(index) < S.Elements.size()) {
    WriteCopy(Out, Item, S.Elements[static_cast<std::size_t>(index)]);
    return;
  }
  const std::string hidden = Item.value("hidden", false) ? " style=\"display:none\"" : "";
  if (type == "Layer") {
    WriteLayer(Out, Item);
  } else if (type == "GroupItem") {
    Out += "<g";
    NameAttributes(Out, Item.value("name", ""));
    Out += hidden + ">\n";
    const json& children = Item.at("children");
    // Clipping children are skipped, as they would otherwise show up as outlines of their own.
    for (std::size_t i = children.size(); i-- > 0;)
      if (!children[i].value("clipping", false)) WriteItem(Out, children[i]);
    Out += "</g>\n";
  } else if (type == "PathItem" || type == "CompoundPathItem") {
    // Both cases become an array of paths, so one loop serves them. The conditional yields a
    // temporary here, which the reference keeps alive to the end of the block.
    const json& paths = type == "PathItem" ? json::array({Item}) : Item.at("children");
    if (paths.empty()) return;
    // A compound path becomes a single element and can have only one style, so the first subpath's
    // flags stand for the whole.
    const json& style = paths[0];
    Out += "<path";
    NameAttributes(Out, Item.value("name", ""));
    Out += " d=\"";
    for (const json& path : paths) WritePathData(Out, path);
    Out += "\" fill=\"";
    Out += style.value("filled", false) ? "#000000" : "none";
    // Each piece starts by closing the quote of the value before it, so this optional one can be
    // left out without upsetting the next: fill="#000000" fill-rule="evenodd" stroke="none".
    if (style.value("evenodd", false)) Out += "\" fill-rule=\"evenodd";
    Out += "\" stroke=\"";
    Out += style.value("stroked", false) ? "#000000" : "none";
    Out += "\" stroke-width=\"";
    // The width is in document points and has to shrink or grow with the coordinates: if Stretch()
    // is 0.75, a width of 1.5 is written as 2.
    WriteNumber(Out, style.value("strokeWidth", 1.0) / S.ToDocument.Stretch());
    Out += "\"" + hidden + "/>\n";
  }
  // Other kinds of art have no outline to write.
}

// Places a copy of a source element inside a new group that stands in for its former ancestors.
// The group carries their transforms, inherited properties and namespace declarations, since the
// copy no longer sits below them. The copy then gets the style sheet values it would lose, and new
// ids.
void TWriter::WriteCopy(std::string& Out, const json& Item, const pugi::xml_node& Element) {
  TSvgMatrix moved;
  const auto matrix = Item.find("matrix");
  if (matrix != Item.end()) {
    const json& m = *matrix;
    moved = {m.at(0).get<double>(), m.at(1).get<double>(), m.at(2).get<double>(),
             m.at(3).get<double>(), m.at(4).get<double>(), m.at(5).get<double>()};
  }
  const pugi::xml_node root = S.Xml.document_element();
  TSvgMatrix ancestors;
  std::string style, namespaces;
  std::set<std::string> properties_found, prefixes_found;
  for (pugi::xml_node node = Element.parent(); node && node.type() == pugi::node_element; node = node.parent()) {
    // The walk goes outwards, so each further transform is multiplied on the left: for an outer
    // group T1 around an inner T2 the result is T1 times T2. The root is left out because the copy
    // still lies inside it.
    if (node != root) ancestors = S.ElementTransform(node).Times(ancestors);
    for (const char* property : kInheritedProperties) {
      // The nearest ancestor that sets a property wins. An empty value or "inherit" is not
      // recorded, so the search goes on further out.
      if (properties_found.count(property)) continue;
      const std::string value = S.StyleValue(node, property);
      if (value.empty() || value == "inherit") continue;
      properties_found.insert(property);
      style += std::string(property) + ":" + value + ";";
    }
    if (node == root) continue;  // the root's declarations are in scope for the copy too
    for (const pugi::xml_attribute& attribute : node.attributes()) {
      const std::string name = attribute.name();
      // Matches the default "xmlns" as well as "xmlns:" names. As with properties, the innermost
      // declaration of a name is kept, which is the one in force at the element.
      if (name.compare(0, 5, "xmlns") != 0 || !prefixes_found.insert(name).second) continue;
      namespaces += " " + name + "=\"" + Escape(attribute.value()) + "\"";
    }
  }
  // Root user space -> document, the item's own move, and back; after the ancestors' transforms.
  const TSvgMatrix placed = FFromDocument.Times(moved).Times(S.ToDocument).Times(ancestors);
  Out += "<g transform=\"matrix(";
  const double values[6] = {placed.A, placed.B, placed.C, placed.D, placed.E, placed.F};
  for (int i = 0; i < 6; ++i) {
    if (i) Out += ' ';
    WriteNumber(Out, values[i]);
  }
  Out += ")\"";
  const std::string name = Item.value("name", "");
  if (!name.empty()) Out += " " + S.InkscapePrefix + ":label=\"" + Escape(name) + "\"";
  if (Item.value("hidden", false)) style += "display:none;";
  if (!style.empty()) Out += " style=\"" + Escape(style) + "\"";
  Out += namespaces + ">";

  pugi::xml_document copy_document;
  // The copy lives in a document of its own, so the edits below leave the source tree as it was
  // for later copies.
  pugi::xml_node copy = copy_document.append_copy(Element);
  ++FCopies;
  // Ids inside the copy get new names; references among them follow.
  std::map<std::string, std::string> renamed;
  std::vector<pugi::xml_node> nodes;
  struct TCollect : pugi::xml_tree_walker {
    std::vector<pugi::xml_node>* Nodes;
    bool for_each(pugi::xml_node& Node) override {
      if (Node.type() == pugi::node_element) Nodes->push_back(Node);
      return true;
    }
  } collect;
  collect.Nodes = &nodes;
  // traverse visits only what lies below its start, so the top element is added by hand.
  nodes.push_back(copy);
  copy.traverse(collect);
  if (!S.Sheet.Empty()) {
    // Rules that matched through the element's former ancestors ("g.holes path") do not match
    // in the result layer: what the style sheets gave each element goes into its own style.
    std::vector<pugi::xml_node> originals;
    collect.Nodes = &originals;
    pugi::xml_node original = Element;
    originals.push_back(original);
    original.traverse(collect);
    // Both lists were gathered in the same document order, so entry i of one is the copy of entry
    // i of the other. Styles are looked up on the originals, which still have their ancestors.
    for (std::size_t i = 0; i < nodes.size() && i < originals.size(); ++i) {
      std::string own = nodes[i].attribute("style").value();
      for (const char* property : kStyledProperties) {
        const std::string value = S.StyleValue(originals[i], property);
        // Only values that the style sheets change are added; attributes and own styles are
        // already in the copy.
        if (value.empty() || value == S.StyleWithoutSheets(originals[i], property)) continue;
        // An own style may lack the final semicolon, and "fill:red" would run into the next
        // property. Added values go last, where they win over an earlier declaration of equal
        // importance.
        if (!own.empty() && own.back() != ';') own += ';';
        own += std::string(property) + ":" + value;
      }
      if (!own.empty()) {
        if (!nodes[i].attribute("style")) nodes[i].append_attribute("style");
        nodes[i].attribute("style").set_value(own.c_str());
      }
    }
  }
  const std::string label = S.InkscapePrefix + ":label";
  for (pugi::xml_node& node : nodes) {
    pugi::xml_attribute id = node.attribute("id");
    if (!id || !id.value()[0]) continue;
    // The name an element takes from its id stays with it as a label.
    if (!node.attribute(label.c_str())) node.append_attribute(label.c_str()) = id.value();
    // In the second copy "hole" becomes "hole-k2", or "hole-k2-2" if that is taken.
    std::string fresh = UniqueId(std::string(id.value()) + "-k" + std::to_string(FCopies));
    // An id that UniqueId refuses, such as one with a colon, is removed, since keeping it would
    // repeat the original's id. References to it in the copy then still lead to the original
    // element.
    if (fresh.empty()) {
      node.remove_attribute(id);
      continue;
    }
    // The old id is the map's key, so it must be read before set_value replaces it.
    renamed[id.value()] = fresh;
    id.set_value(fresh.c_str());
  }
  if (!renamed.empty()) {
    // A separate pass, because an element may refer to one that comes later and the map must be
    // complete first.
    for (pugi::xml_node& node : nodes) {
      for (pugi::xml_attribute attribute : node.attributes()) {
        if (std::strcmp(attribute.name(), "id") == 0) continue;
        const std::string value = attribute.value();
        if (value.find('#') == std::string::npos) continue;
        std::string rewritten;
        for (std::size_t i = 0; i < value.size();) {
          if (value[i] != '#') {
            rewritten += value[i++];
            continue;
          }
          std::size_t end = i + 1;
          while (end < value.size() && IsReferenceCharacter(value[end])) ++end;
          // In "url(#hole)" the name ends at the bracket, and the first copy gets "url(#hole-k1)".
          // Names not in the map go back unchanged, such as the "000000" of a colour, which no key
          // can equal because keys start with a letter or "_".
          const auto found = renamed.find(value.substr(i + 1, end - i - 1));
          rewritten += '#';
          rewritten += found == renamed.end() ? value.substr(i + 1, end - i - 1) : found->second;
          i = end;
        }
        attribute.set_value(rewritten.c_str());
      }
    }
  }
  std::ostringstream markup;
  // Raw format adds no indents or line breaks, which could change the spacing of text content.
  copy.print(markup, "", pugi::format_raw, pugi::encoding_utf8);
  // Done on the printed markup, because pugixml would have written the "&" of a reference set in
  // an attribute as "&amp;".
  Out += SurrogatesAsReferences(markup.str());
  Out += "</g>\n";
}

std::string TWriter::Layers(const json& Document) {
  std::string out;
  const json& layers = Document.at("layers");
  // The document lists its frontmost layer first; in the file the frontmost comes last.
  for (std::size_t i = layers.size(); i-- > 0;) {
    long index = 0;
    // Layers with the source's tag are already in its text and would appear twice. Just the match
    // counts here; the index is not used.
    if (!OwnTag(layers[i], index)) WriteLayer(out, layers[i]);
  }
  return out;
}

// Where the appended layers go: at the root's end tag, after the last of its content.
// SelfClosing tells that the root is written as <svg …/>, whose "/>" starts at the result.
std::size_t RootEnd(const std::string& Text, bool& SelfClosing) {
  // Moves back over white space, comments and processing instructions that may follow the root.
  // The check for '\0' is needed because strchr also finds the string's terminator.
  std::size_t end = Text.size();
  for (;;) {
    while (end > 0 && Text[end - 1] != '\0' && std::strchr(" \t\r\n", Text[end - 1])) --end;
    if (end >= 3 && Text.compare(end - 3, 3, "-->") == 0) {
      end = Text.rfind("<!--", end - 3);
    } else if (end >= 2 && Text.compare(end - 2, 2, "?>") == 0) {
      end = Text.rfind("<?", end - 2);
    } else {
      break;
    }
    if (end == std::string::npos) throw ESvgError("SVG dosyasının sonu bozuk.");
  }
  // Attribute values cannot hold "<", so the last one opens the root's end tag, or the root
  // itself when it has no content.
  const std::size_t open = end == 0 ? std::string::npos : Text.rfind('<', end - 1);
  if (open == std::string::npos || end < 2 || Text[end - 1] != '>') throw ESvgError("SVG dosyasının sonu bozuk.");
  // For "<svg></svg>" the last "<" is at 5 and a "/" follows, so 5 is returned. For "<svg/>" it is
  // at 0 with "s" after it, and the result is 4, where "/>" starts.
  SelfClosing = Text[open + 1] != '/';
  if (SelfClosing) {
    if (Text[end - 2] != '/') throw ESvgError("SVG dosyasının sonu bozuk.");
    return end - 2;
  }
  return open;
}

}  // namespace

std::string WriteSvgText(const TSvgSource& Source, const std::string& DocumentState) {
  const json state = ParseScriptJson(DocumentState);
  const std::string prefix = Source.TagPrefix();
  const json* document = nullptr;
  for (const json& candidate : state.at("documents")) {
    for (const json& layer : candidate.at("layers")) {
      const std::string tag = layer.value("tag", "");
      // One layer with the prefix is enough to recognise the document, and the first such document
      // is taken. Once no layer carries it, the search fails with the error below.
      if (tag.compare(0, prefix.size(), prefix) == 0) document = &candidate;
    }
    if (document) break;
  }
  if (!document) throw ESvgError("SVG belgesi artık açık değil.");

  TWriter writer(Source);
  const std::string layers = writer.Layers(*document);
  // Without new layers the source text is returned byte for byte.
  if (layers.empty()) return Source.Text;
  bool self_closing = false;
  const std::size_t at = RootEnd(Source.Text, self_closing);
  std::string out;
  out.reserve(Source.Text.size() + layers.size() + 16);
  out.append(Source.Text, 0, at);
  if (self_closing) {
    // The "/>" gives way to ">", the layers and a written end tag, so the root's name is needed.
    // Skipping two characters afterwards drops the old "/>" and keeps what followed the root.
    out += ">\n" + layers + "</" + std::string(Source.Xml.document_element().name()) + ">";
    out.append(Source.Text, at + 2, std::string::npos);
  } else {
    if (at > 0 && Source.Text[at - 1] != '\n') out += '\n';
    out += layers;
    out.append(Source.Text, at, std::string::npos);
  }
  return out;
}

void SaveSvgFile(TSimulatedIllustrator& App, const TSvgSource& Source, const std::string& Path) {
  // The whole text is built before the file is written, so an error raised while building it comes
  // before WriteDrawingFile is called. An empty result from that call means success.
  const std::string failure = WriteDrawingFile(Path, WriteSvgText(Source, App.DocumentState()));
  if (!failure.empty()) throw ESvgError("SVG dosyası yazılamadı: " + Path + " (" + failure + ").");
}

}  // namespace lumar::formats
