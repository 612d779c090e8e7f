/*
 * Turns the text of an SVG file into the scripts that build the same drawing in the simulated
 * application. OpenSvgText brings the text to UTF-8, expands its entities, checks and parses it,
 * and gives the resulting TSvgSource to a TImporter. Its Run reads namespaces, viewport, ids and
 * style sheets first, because the recursive Walk needs them to name, place and style elements.
 * Walk multiplies matrices and passes inherited style downwards and hands TArt trees back up; the
 * selection is then marked on the finished layers and they are written as scripts. Importer and
 * caller share the source, which collects the tagged elements, the ids, the selected count and the
 * skipped items.
 */
#include "formats/svg/uSvgImport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "formats/uArtArea.h"
#include "formats/uDocumentScripts.h"
#include "formats/svg/uSvgEntities.h"
#include "formats/svg/uSvgSource.h"
#include "formats/svg/uSvgWellFormed.h"
#include "illustrator/uScriptText.h"
#include "platform/uUtf8Path.h"

namespace lumar::formats {

namespace {

// Atomic, so that sources opened at the same time on different threads still draw different ids.
std::atomic<int> NextSourceId{1};

// A CSS pixel is 1/96 inch and a point 1/72 inch: 72 / 96 = 0.75.
constexpr double kPointsPerPixel = 0.75;
// Arcs are replaced by cubics no farther than this from the true curve, in points; half the
// promised 1e-3 pt, the rest left for rounding.
constexpr double kArcTolerancePoints = 5e-4;
// Layers named with this prefix are left out by the default selection, and as sublayers also by a
// selection by layer or id; "all" takes them in.
constexpr char kResultLayerPrefix[] = "NESTING_RESULT_";
// Document coordinates beyond this (points, about 350 km) cannot be a drawing.
constexpr double kMaxCoordinate = 1e9;

// Properties that children take over from their parents.
struct TInherited {
  // The defaults are SVG's initial values: nonzero fill rule, visible, filled, no stroke, stroke
  // width 1. A shape without any style is therefore filled and not stroked.
  bool EvenOdd = false;
  bool Invisible = false;
  bool FillNone = false;
  bool StrokeNone = true;
  double StrokeWidth = 1;  // user units
};

// Cuts white space at both ends; text of nothing but white space becomes empty. For "  ab " first
// is 2 and the last kept character is at 3, so 3 - 2 + 1 = 2 characters remain.
std::string Trim(const std::string& Text) {
  const char* spaces = " \t\r\n\f";
  const std::size_t first = Text.find_first_not_of(spaces);
  if (first == std::string::npos) return "";
  return Text.substr(first, Text.find_last_not_of(spaces) - first + 1);
}

// compare stops at the end of Text, so a Text shorter than Prefix is simply unequal and needs no
// length test.
bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.compare(0, Prefix.size(), Prefix) == 0; }

constexpr char kNotUtf8[] = "SVG dosyası UTF-8 kodlanmış olmalı.";

// The shift by 20 bits divides by 1048576, so the limit is shown in whole megabytes.
std::string TooLargeText() { return "SVG dosyası çok büyük: en fazla " + std::to_string(kMaxSvgBytes >> 20) + " MB okunur."; }

// The unsigned char parameter matters: std::tolower is undefined for the negative values that a
// signed char gives for bytes from 0x80 up.
std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char Ch) { return std::tolower(Ch); });
  return Text;
}

// Where the value of the XML declaration's encoding is in Text (At, Length); false when the
// text does not start with a declaration that names one. ASCII only: the declaration is
// ASCII in every encoding read here once the text is 8-bit or UTF-8.
bool FindDeclaredEncoding(const std::string& Text, std::size_t& At, std::size_t& Length) {
  // A UTF-8 byte order mark and leading white space are stepped over. std::strchr also finds the
  // terminating zero of its list, so a zero byte in the text would pass as white space without the
  // extra test on Text[at].
  std::size_t at = StartsWith(Text, "\xEF\xBB\xBF") ? 3 : 0;
  while (at < Text.size() && std::strchr(" \t\r\n", Text[at]) && Text[at]) ++at;
  // White space must follow the five characters, otherwise "<?xml-stylesheet" would be taken for
  // the declaration.
  if (Text.compare(at, 5, "<?xml") != 0 || at + 5 >= Text.size() || !std::strchr(" \t\r\n", Text[at + 5]) ||
      !Text[at + 5])
    return false;
  const std::size_t end = Text.find("?>", at);
  if (end == std::string::npos) return false;
  for (std::size_t key = Text.find("encoding", at); key != std::string::npos && key < end;
       key = Text.find("encoding", key + 1)) {
    // Only a whole attribute name counts, so the word must follow white space. key - 1 cannot run
    // below zero, because the search starts at the "<?xml" found above.
    if (!std::strchr(" \t\r\n", Text[key - 1])) continue;
    std::size_t i = key + 8;
    while (i < end && std::strchr(" \t\r\n", Text[i])) ++i;
    if (i >= end || Text[i] != '=') continue;
    ++i;
    while (i < end && std::strchr(" \t\r\n", Text[i])) ++i;
    // Once "encoding=" has been read, a missing quote ends the search, whereas a mere mention of
    // the word above only moves on to the next one.
    if (i >= end || (Text[i] != '"' && Text[i] != '\'')) return false;
    const std::size_t close = Text.find(Text[i], i + 1);
    // A closing quote beyond "?>" belongs to other text, not to this value.
    if (close == std::string::npos || close > end) return false;
    At = i + 1;
    // The quotes stay outside the range, so the caller can replace the value in place: for
    // encoding="UTF-16" At points to the U and Length is 6.
    Length = close - At;
    return true;
  }
  return false;
}

// Windows-1252's characters for the bytes 0x80-0x9F; 0 where it has none (the byte is then
// the C1 control of its value, as browsers read it).
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Text in UTF-8, as the XML reader takes it: a file that starts with a UTF-16 byte order mark
// (little or big endian) is converted from UTF-16, an 8-bit file whose declaration names
// ISO-8859-1 (latin1) or windows-1252 from that encoding; the declaration's encoding then
// says UTF-8, so the writer's copy of the markup is what it claims. Other text is returned as
// it is (the declaration check after parsing refuses other encodings). Raises ESvgError for
// malformed UTF-16 (an odd number of bytes, an unpaired surrogate: the file would not be
// UTF-8 written back) and for text over kMaxSvgBytes once converted.
std::string ToUtf8(const std::string& Text) {
  std::string out;
  std::vector<std::string> allowed;
  const bool little = StartsWith(Text, "\xFF\xFE"), big = StartsWith(Text, "\xFE\xFF");
  if (little || big) {
    // With an even size, every unit read below has both of its bytes, so unit needs no bounds
    // check of its own.
    if (Text.size() % 2 != 0) throw ESvgError("SVG dosyasının UTF-16 metni bozuk: bayt sayısı tek.");
    out.reserve(Text.size());
    const auto unit = [&](std::size_t I) -> char32_t {
      // The casts keep bytes from 0x80 up positive; a negative char would spill ones into the
      // upper bits. The bytes 41 00 give 0x0041 in little endian, and so do 00 41 in big endian.
      const auto first = static_cast<unsigned char>(Text[I]), second = static_cast<unsigned char>(Text[I + 1]);
      return little ? first | (second << 8) : (first << 8) | second;
    };
    // Starting at 2 leaves the byte order mark out of the result.
    for (std::size_t i = 2; i < Text.size(); i += 2) {
      char32_t code = unit(i);
      if (code >= 0xD800 && code <= 0xDFFF) {
        // A pair is a high unit followed by a low one. A low unit that comes first, or a high one
        // with no complete unit after it, gets 0 here and fails the range test that follows.
        const char32_t low = code <= 0xDBFF && i + 3 < Text.size() ? unit(i + 2) : 0;
        // The position in the message counts 16-bit units with the byte order mark as 0, so the
        // first unit after the mark is number 1.
        if (low < 0xDC00 || low > 0xDFFF)
          throw ESvgError("SVG dosyasının UTF-16 metni bozuk: eşi olmayan vekil (surrogate) kod birimi var (" +
                          std::to_string(i / 2) + ". karakter).");
        // Each half carries ten bits. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // second half is then stepped over, as the loop itself advances by one unit only.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      AppendWtf8(out, code);
    }
    // What a declaration in a UTF-16 file may say; one that names another encoding, UTF-8
    // included, contradicts the byte order mark and is refused below.
    allowed = {"utf-16", "utf-16le", "utf-16be", "utf16"};
  } else {
    std::size_t at = 0, length = 0;
    // A UTF-8 byte order mark settles the encoding, so nothing is converted then, whatever the
    // declaration says. OpenSvgText compares the declaration with UTF-8 once the text is parsed.
    if (StartsWith(Text, "\xEF\xBB\xBF") || !FindDeclaredEncoding(Text, at, length)) return Text;
    const std::string encoding = Lower(Text.substr(at, length));
    const bool latin1 = encoding == "iso-8859-1" || encoding == "iso8859-1" || encoding == "iso_8859-1" ||
                        encoding == "latin1" || encoding == "latin-1";
    const bool windows = encoding == "windows-1252" || encoding == "cp1252";
    if (!latin1 && !windows) return Text;
    // Bytes from 0x80 up grow to two or three bytes in UTF-8; an eighth more is only a starting
    // size, and the string grows further if it must.
    out.reserve(Text.size() + Text.size() / 8);
    for (const char ch : Text) {
      // ASCII bytes stay as they are. In Latin-1 the byte is the code point, so 0xE9 becomes
      // U+00E9. In windows-1252 the range 0x80-0x9F goes through the table: 0x80 becomes U+20AC,
      // while 0x81 has no entry and becomes U+0081.
      const auto byte = static_cast<unsigned char>(ch);
      if (byte < 0x80)
        out += ch;
      else
        AppendWtf8(out, windows && byte < 0xA0 && kWindows1252[byte - 0x80] ? kWindows1252[byte - 0x80] : byte);
    }
    allowed = {encoding};
  }
  // Conversion can make the text longer, so the caller's check of the size before it is not
  // enough.
  if (out.size() > kMaxSvgBytes)
    throw ESvgError(TooLargeText());
  // Searched again in the converted text: offsets found in the input need not hold here, and a
  // UTF-16 declaration can be matched byte by byte only now.
  std::size_t at = 0, length = 0;
  if (FindDeclaredEncoding(out, at, length)) {
    if (std::find(allowed.begin(), allowed.end(), Lower(out.substr(at, length))) == allowed.end())
      throw ESvgError(kNotUtf8);
    out.replace(at, length, "UTF-8");
  }
  return out;
}

// The id a reference such as "url(#clip)" or "url('#clip')" names; "" for anything else.
std::string ReferencedId(const std::string& Value) {
  std::string text = Trim(Value);
  // The prefix test comes first and proves that the text is not empty, which back() requires.
  if (!StartsWith(text, "url(") || text.back() != ')') return "";
  // Removes the four characters of "url(" and the closing parenthesis. "url('#clip')" has 12
  // characters, so 7 are kept, '#clip' with its quotes; the quotes and the # then go, leaving
  // clip.
  text = Trim(text.substr(4, text.size() - 5));
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  return text.size() > 1 && text[0] == '#' ? text.substr(1) : "";
}

// What an element is to the importer.
enum TSvgElementKind { ekIgnored, ekContainer, ekShape, ekUse, ekTextOrImage };

// Declared ahead because Walk sorts elements with it; the groups of names stand with the
// definition.
TSvgElementKind ElementKind(const std::string& LocalName);

class TImporter {
 public:
  // Both arguments are kept as references, so the source and the selection must outlive the
  // importer.
  TImporter(TSvgSource& Source, const TSvgSelection& Selection) : S(Source), FSelection(Selection) {}

  // The scripts that open the document in the simulated application, to run in order.
  std::vector<std::string> Run(const std::string& DocumentName, const std::string& FilePath);

 private:
  void ReadNamespaces(const pugi::xml_node& Root);
  void ReadViewport(const pugi::xml_node& Root);
  TInherited Inherit(const pugi::xml_node& Node, const TInherited& Parent) const;
  std::string Describe(const pugi::xml_node& Node) const;
  [[noreturn]] void ElementError(const pugi::xml_node& Node, const std::string& Inner) const;
  std::string NewTag(const pugi::xml_node& Node);
  // The item an element draws, with its children, or nothing for what draws nothing.
  std::optional<TArt> Walk(const pugi::xml_node& Node, const TSvgMatrix& ParentCtm, const TInherited& Parent,
                           int Depth, bool AsLayer);
  // What every item carries from its element: hidden, locked, id and name.
  TArt ItemIdentity(const pugi::xml_node& Node, const TInherited& Style) const;
  // A shape element as a path or compound path; false when it draws nothing.
  bool ShapeItem(const pugi::xml_node& Node, const std::string& Kind, const TSvgMatrix& ToDocument,
                 const TInherited& Style, TArt& Art) const;
  // Text and images travel unread, with the bounds of their anchor or their box.
  void TextOrImageItem(const pugi::xml_node& Node, const std::string& Kind, const TSvgMatrix& ToDocument,
                       TArt& Art) const;
  void ContainerChildren(const pugi::xml_node& Node, const TSvgMatrix& Ctm, const TInherited& Style, int Depth,
                         bool AsLayer, TArt& Group);
  // Art under its clipping path: a group takes the mask as its frontmost child, anything
  // else becomes a clipping group of the mask and itself.
  TArt Clipped(TArt Art, TArt Mask, const pugi::xml_node& Node);
  bool Shape(const pugi::xml_node& Node, const std::string& Kind, double Tolerance, std::vector<TSvgSubpath>& Out) const;
  TArt PathArt(const std::vector<TSvgSubpath>& Paths, const TSvgMatrix& ToDocument, const TInherited& Style) const;
  std::optional<TArt> ClipMask(const std::string& Reference, const TSvgMatrix& Ctm);
  void ApplySelection(std::vector<TArt>& Layers);
  void SelectIn(TArt& Layer, bool Strict);
  double Tolerance(const TSvgMatrix& ToDocument) const;
  // Counts an item with its points against the file's limits.
  void Count(const TArt& Art);
  // The geometry a <use> draws, as the children of its group: the referenced element, or a
  // symbol's content fitted into the use's viewport, at (x, y) in the use's space.
  void ExpandUse(const pugi::xml_node& Use, const TSvgMatrix& Ctm, const TInherited& Style, int Depth, TArt& Group);

  TSvgSource& S;
  const TSvgSelection& FSelection;
  // The handles point into S.Xml and hold only while that document exists. If an id occurs twice,
  // the first element in document order keeps it.
  std::map<std::string, pugi::xml_node> FById;
  double FViewportWidth = 0;   // user units, for percentages
  double FViewportHeight = 0;
  // Numbers only the layers that have neither label nor id, so the numbers run without gaps.
  int FLayerCounter = 0;
  std::size_t FPoints = 0;
  std::size_t FItems = 0;
  // Holds a target from just before its content is walked until just after. Meeting it again in
  // between means that the references form a loop.
  std::set<pugi::xml_node> FExpanding;  // the targets of the <use> elements being expanded
};

// Adds the item's own points and those of its direct children, which covers a compound path. What
// a <use> draws is counted anew at each expansion, so a short file whose references multiply also
// runs into the limits.
void TImporter::Count(const TArt& Art) {
  FPoints += Art.Points.size();
  for (const TArt& path : Art.Children) FPoints += path.Points.size();
  if (++FItems > kMaxSvgItems)
    throw ESvgError("SVG dosyası çok büyük: en fazla " + std::to_string(kMaxSvgItems) + " nesne okunur.");
  if (FPoints > kMaxSvgPoints)
    throw ESvgError("SVG dosyası çok büyük: en fazla " + std::to_string(kMaxSvgPoints) + " yol noktası okunur.");
}

// Only declarations on the root element are read. They decide how LocalName and the Inkscape and
// Sodipodi lookups see every other element, so this must run before any of those.
void TImporter::ReadNamespaces(const pugi::xml_node& Root) {
  for (const pugi::xml_attribute& attribute : Root.attributes()) {
    const std::string name = attribute.name();
    std::string prefix;
    if (name == "xmlns")
      prefix = "";
    else if (StartsWith(name, "xmlns:"))
      prefix = name.substr(6);
    else
      continue;
    const std::string uri = attribute.value();
    if (prefix.empty()) {
      // A default namespace other than SVG's means that names without a prefix are not SVG. With
      // no xmlns attribute at all the source keeps the value it started with.
      S.DefaultIsSvg = uri == kSvgNamespace;
    } else {
      // Hand-written files often use the usual prefixes without declaring them; those stay.
      if (uri == kSvgNamespace) S.SvgPrefixes.insert(prefix);
      if (uri == kInkscapeNamespace) S.InkscapePrefix = prefix;
      if (uri == kSodipodiNamespace) S.SodipodiPrefix = prefix;
    }
  }
}

// Finds the scale from user units to points and the artboard from width, height and viewBox.
// Either the viewBox or both absolute lengths must be there; with one length and no viewBox the
// size is unknown and an error is raised.
void TImporter::ReadViewport(const pugi::xml_node& Root) {
  // Width and height in points, straight from their units (no detour through pixels, which
  // would blur round values).
  auto absolute_length = [&](const char* Name, double& Value) {
    const std::string text = Trim(Root.attribute(Name).value());
    // A percentage has no page to refer to here and counts as not given.
    if (text.empty() || text.find('%') != std::string::npos) return false;
    Value = ParseLengthPoints(text, Name);
    // Written as !(Value > 0) so that NaN is refused along with zero and negative lengths.
    if (!(Value > 0)) throw ESvgError(std::string("SVG kök öğesinin ") + Name + " değeri pozitif olmalı.");
    return true;
  };
  double width = 0, height = 0;
  const bool has_width = absolute_length("width", width);
  const bool has_height = absolute_length("height", height);
  std::vector<double> box;
  if (Root.attribute("viewBox")) {
    box = ParseNumberList(Root.attribute("viewBox").value());
    if (box.size() != 4 || !(box[2] > 0) || !(box[3] > 0))
      throw ESvgError("SVG kök öğesinin viewBox değeri geçersiz: dört sayı, pozitif genişlik ve yükseklik gerekli.");
  }
  // Stands for a viewBox without usable width or height: one user unit is then one pixel.
  double sx = kPointsPerPixel, sy = kPointsPerPixel;
  if (!box.empty()) {
    // For width 100pt, height 100pt and viewBox "0 0 50 25" the scales are 2 and 4. Unless the
    // aspect is "none", one scale serves both axes: the smaller, 2, so that the whole box fits, or
    // with "slice" the larger, 4. A missing attribute is empty text and fits the box.
    if (has_width && has_height) {
      sx = width / box[2];
      sy = height / box[3];
      const std::string aspect = Root.attribute("preserveAspectRatio").value();
      if (aspect.find("none") == std::string::npos) {
        const bool slice = aspect.find("slice") != std::string::npos;
        sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
      }
    } else if (has_width) {
      // With one length the other follows from the proportions of the box.
      sx = sy = width / box[2];
    } else if (has_height) {
      sx = sy = height / box[3];
    }
  } else if (has_width && has_height) {
    // Without a viewBox the user unit is the pixel.
    box = {0, 0, width / kPointsPerPixel, height / kPointsPerPixel};
  } else {
    throw ESvgError("SVG boyutu belirlenemedi: kök öğede width ve height ya da viewBox gerekli.");
  }
  // Moves the top left corner of the viewBox to the origin and turns y upwards, so the drawing
  // lies at y <= 0. With viewBox "10 20 100 50" and scale 0.75, (10, 20) goes to (0, 0) and (110,
  // 70) to (75, -37.5).
  S.ToDocument = {sx, 0, 0, -sy, -sx * box[0], sy * box[1]};
  // The artboard is the scaled viewBox, not width and height as written: in the example of 50 by
  // 25 units at scale 2 it is 100 by 50 points.
  S.ArtboardWidth = box[2] * sx;
  S.ArtboardHeight = box[3] * sy;
  FViewportWidth = box[2];
  FViewportHeight = box[3];
}

// Starts from a copy of the parent's values and changes only what the node itself states. Empty
// text, "inherit" and, for the fill rule and visibility, unknown words leave the parent's value in
// place.
TInherited TImporter::Inherit(const pugi::xml_node& Node, const TInherited& Parent) const {
  TInherited style = Parent;
  const std::string rule = S.StyleValue(Node, "fill-rule");
  if (rule == "evenodd") style.EvenOdd = true;
  if (rule == "nonzero") style.EvenOdd = false;
  const std::string visibility = S.StyleValue(Node, "visibility");
  if (visibility == "hidden" || visibility == "collapse") style.Invisible = true;
  if (visibility == "visible") style.Invisible = false;
  const std::string fill = S.StyleValue(Node, "fill");
  // Only whether something is painted is kept; any paint other than "none", be it a colour or a
  // reference, counts as a fill.
  if (!fill.empty() && fill != "inherit") style.FillNone = fill == "none";
  const std::string stroke = S.StyleValue(Node, "stroke");
  if (!stroke.empty() && stroke != "inherit") style.StrokeNone = stroke == "none";
  const std::string width = S.StyleValue(Node, "stroke-width");
  if (!width.empty() && width != "inherit") {
    try {
      // Percentages of a length that is neither horizontal nor vertical refer to the diagonal
      // divided by the square root of 2: for a viewport of 300 by 400 that is 500 / 1.414, about
      // 353.6.
      style.StrokeWidth = ParseLength(width, std::hypot(FViewportWidth, FViewportHeight) / std::sqrt(2.0), "stroke-width");
    } catch (const ESvgError&) {
      // An unreadable stroke width only changes how the copy looks; keep the parent's.
    }
  }
  return style;
}

std::string TImporter::Describe(const pugi::xml_node& Node) const {
  std::string text = "<";
  text += Node.name();
  // pugixml gives an empty string, not null, for a missing attribute, so the first character can
  // be tested directly.
  const char* id = Node.attribute("id").value();
  if (id[0]) text += std::string(" id=\"") + id + "\"";
  return text + ">";
}

// Adds the element and its line to an inner message, and the full stop, so inner messages go
// without one. The offset counts within S.Text, the text the parser was given; changing that text
// after parsing would make the line wrong.
void TImporter::ElementError(const pugi::xml_node& Node, const std::string& Inner) const {
  throw ESvgError("SVG öğesi okunamadı: " + Describe(Node) + " (satır " +
                  std::to_string(SvgLineAt(S.Text, Node.offset_debug())) + "): " + Inner + ".");
}

// The number in a tag is the element's index in S.Elements, which is how a tag leads back to its
// node; entries must not be removed or reordered. One node can have several tags, for instance
// when it is drawn through two <use> elements.
std::string TImporter::NewTag(const pugi::xml_node& Node) {
  S.Elements.push_back(Node);
  return S.TagPrefix() + std::to_string(S.Elements.size() - 1);
}

// Arcs are approximated before the matrix is applied, so the tolerance in points is divided by the
// largest stretch: at 0.75 points per unit, 5e-4 / 0.75 is about 6.7e-4 units. A stretch of zero
// or infinity cannot be divided by sensibly and leaves the constant as it is.
double TImporter::Tolerance(const TSvgMatrix& ToDocument) const {
  const double stretch = ToDocument.Stretch();
  return stretch > 0 && std::isfinite(stretch) ? kArcTolerancePoints / stretch : kArcTolerancePoints;
}

// Builds the geometry in the element's own space, without any transform. False means that Kind is
// not a shape at all; a shape that draws nothing gives true with Out left empty, so a caller that
// needs geometry has to look at Out.
bool TImporter::Shape(const pugi::xml_node& Node, const std::string& Kind, double Tolerance,
                      std::vector<TSvgSubpath>& Out) const {
  auto length = [&](const char* Name, double PercentBase, double Default = 0) {
    const char* text = Node.attribute(Name).value();
    return text[0] ? ParseLength(text, PercentBase, Name) : Default;
  };
  const double diagonal = std::hypot(FViewportWidth, FViewportHeight) / std::sqrt(2.0);
  if (Kind == "path") {
    Out = ParsePathData(Node.attribute("d").value(), Tolerance);
  } else if (Kind == "rect") {
    const double width = length("width", FViewportWidth), height = length("height", FViewportHeight);
    if (width < 0 || height < 0) throw ESvgError("dikdörtgenin genişliği ve yüksekliği negatif olamaz");
    // Zero width or height draws nothing and is not an error, unlike a negative value.
    if (width == 0 || height == 0) return true;
    const std::string rx_text = Trim(Node.attribute("rx").value()), ry_text = Trim(Node.attribute("ry").value());
    const bool has_rx = !rx_text.empty() && rx_text != "auto", has_ry = !ry_text.empty() && ry_text != "auto";
    double rx = has_rx ? length("rx", FViewportWidth) : 0, ry = has_ry ? length("ry", FViewportHeight) : 0;
    if (rx < 0 || ry < 0) throw ESvgError("köşe yarıçapı negatif olamaz");
    // A radius that is missing or "auto" takes the value of the other one: rx="5" alone gives 5
    // and 5, and with neither given both stay 0.
    if (!has_rx) rx = ry;
    if (!has_ry) ry = rx;
    Out.push_back(RectanglePath(length("x", FViewportWidth), length("y", FViewportHeight), width, height, rx, ry,
                                Tolerance));
  } else if (Kind == "circle" || Kind == "ellipse") {
    double rx = 0, ry = 0;
    if (Kind == "circle") {
      // A circle's radius has no direction of its own, so its percentages refer to the diagonal,
      // while those of an ellipse refer to width and height.
      rx = ry = length("r", diagonal);
    } else {
      rx = length("rx", FViewportWidth);
      ry = length("ry", FViewportHeight);
    }
    if (rx < 0 || ry < 0) throw ESvgError("yarıçap negatif olamaz");
    if (rx == 0 || ry == 0) return true;
    Out.push_back(EllipsePath(length("cx", FViewportWidth), length("cy", FViewportHeight), rx, ry, Tolerance));
  } else if (Kind == "line") {
    const std::vector<double> ends{length("x1", FViewportWidth), length("y1", FViewportHeight),
                                   length("x2", FViewportWidth), length("y2", FViewportHeight)};
    TSvgSubpath line = PolylinePath(ends, false);
    if (!line.Segments.empty()) Out.push_back(line);
  } else if (Kind == "polyline" || Kind == "polygon") {
    const std::vector<double> points = ParseNumberList(Node.attribute("points").value());
    // Values are taken in pairs, x then y, so an odd count would leave a point without its y.
    if (points.size() % 2 != 0) throw ESvgError("points listesinde tek sayıda değer var");
    TSvgSubpath path = PolylinePath(points, Kind == "polygon");
    if (!path.Segments.empty()) Out.push_back(path);
  } else {
    return false;
  }
  return true;
}

// Turns cubics, which each hold both ends, into anchors with two handles: segment i supplies the
// right handle of point i and the left handle of point i + 1. Paths must not be empty, or the
// result is a compound path without children; ShapeItem and ClipMask both check this first.
TArt TImporter::PathArt(const std::vector<TSvgSubpath>& Paths, const TSvgMatrix& ToDocument,
                        const TInherited& Style) const {
  // The square root of the determinant is the mean scale of the matrix. Scales of 2 and 8 give a
  // factor of 4; abs is needed because turning y upwards makes the determinant negative.
  const double stroke = Style.StrokeWidth * std::sqrt(std::abs(ToDocument.A * ToDocument.D - ToDocument.B * ToDocument.C));
  auto one = [&](const TSvgSubpath& Path) {
    TArt art;
    art.Kind = TArt::akPath;
    art.Closed = Path.Closed;
    art.EvenOdd = Style.EvenOdd;
    art.Filled = !Style.FillNone;
    art.Stroked = !Style.StrokeNone;
    art.StrokeWidth = stroke;
    const std::vector<TSvgCubic>& segments = Path.Segments;
    const std::size_t n = segments.size();
    // In a closed path the last segment ends on the first point, which must not be stored twice:
    // three segments make 3 points. Two open segments also make 3, the last one coming from the
    // end of segment 2.
    const std::size_t count = Path.Closed ? n : n + 1;
    art.Points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      TArtPoint point;
      if (i < n) {
        point.Anchor = ToDocument.Apply(segments[i].P0);
        point.Right = ToDocument.Apply(segments[i].P1);
        // The incoming handle belongs to the segment before. The first point of a closed path
        // takes it from the last segment; that of an open path has none before it, so the handle
        // sits on the anchor.
        point.Left = i > 0 ? ToDocument.Apply(segments[i - 1].P2)
                           : (Path.Closed ? ToDocument.Apply(segments[n - 1].P2) : point.Anchor);
      } else {
        point.Anchor = ToDocument.Apply(segments[n - 1].P3);
        point.Left = ToDocument.Apply(segments[n - 1].P2);
        point.Right = point.Anchor;
      }
      // Large numbers multiplied by large scales can overflow to infinity or turn into NaN.
      // Handles are tested like anchors, since all three are stored in the point.
      for (const TSvgPoint* p : {&point.Anchor, &point.Left, &point.Right})
        if (!std::isfinite(p->X) || !std::isfinite(p->Y) || std::abs(p->X) > kMaxCoordinate ||
            std::abs(p->Y) > kMaxCoordinate)
          throw ESvgError("dönüştürülen koordinatlar çok büyük");
      // Smooth when both handles stick out on one line through the anchor.
      const double lx = point.Left.X - point.Anchor.X, ly = point.Left.Y - point.Anchor.Y;
      const double rx = point.Right.X - point.Anchor.X, ry = point.Right.Y - point.Anchor.Y;
      // A negative dot product means that the handles point to opposite sides, and the cross
      // product divided by both lengths is the sine of the angle between them, so the limit does
      // not depend on size. Handles (-1, 0) and (2, 0) give -2 and 0, which is smooth; (-1, 0) and
      // (0, 2) give a dot product of 0, a corner.
      const double left_length = std::hypot(lx, ly), right_length = std::hypot(rx, ry);
      if (left_length > 0 && right_length > 0 && lx * rx + ly * ry < 0 &&
          std::abs(lx * ry - ly * rx) <= 1e-9 * left_length * right_length)
        point.Type = 1;
      art.Points.push_back(point);
    }
    return art;
  };
  if (Paths.size() == 1) return one(Paths[0]);
  TArt compound;
  compound.Kind = TArt::akCompound;
  for (const TSvgSubpath& path : Paths) compound.Children.push_back(one(path));
  // Document order is back to front; a compound path lists its first sub-path first.
  std::reverse(compound.Children.begin(), compound.Children.end());
  return compound;
}

// Finds the clipPath an element refers to and returns its first child with geometry as the mask.
// No mask comes back for an empty or unknown reference, for a target that is not a clipPath, or
// for units of objectBoundingBox. Errors raised here reach Walk, which reports them for the
// clipped element.
std::optional<TArt> TImporter::ClipMask(const std::string& Reference, const TSvgMatrix& Ctm) {
  const std::string id = ReferencedId(Reference);
  const auto found = FById.find(id);
  if (id.empty() || found == FById.end() || S.LocalName(found->second) != "clipPath") return std::nullopt;
  const pugi::xml_node clip = found->second;
  if (std::string(clip.attribute("clipPathUnits").value()) == "objectBoundingBox") return std::nullopt;
  // Ctm already includes the clipped element's own transform, because a clipPath is measured in
  // the user space of the element that refers to it. The transforms of the clipPath and of its
  // child then follow inside that.
  const TSvgMatrix clip_ctm = Ctm.Times(ParseTransformList(clip.attribute("transform").value()));
  for (const pugi::xml_node& child : clip.children()) {
    if (child.type() != pugi::node_element) continue;
    const TSvgMatrix child_ctm = clip_ctm.Times(ParseTransformList(child.attribute("transform").value()));
    const TSvgMatrix to_document = S.ToDocument.Times(child_ctm);
    std::vector<TSvgSubpath> paths;
    // Children that are not shapes, and shapes without any segment, are passed over before a tag
    // is spent on them.
    if (!Shape(child, S.LocalName(child), Tolerance(to_document), paths) || paths.empty()) continue;
    // The default style is enough: a mask only cuts, so the paint and stroke of the child are not
    // read.
    TArt mask = PathArt(paths, to_document, TInherited{});
    mask.Tag = NewTag(child);
    mask.Name = child.attribute("id").value();
    mask.Clipping = true;
    // The sub-paths of a compound mask carry the flag as well as the compound itself.
    for (TArt& path : mask.Children) path.Clipping = true;
    return mask;
  }
  return std::nullopt;
}

void TImporter::ExpandUse(const pugi::xml_node& Use, const TSvgMatrix& Ctm, const TInherited& Style, int Depth,
                          TArt& Group) {
  // The plain href is preferred. Only when it is empty does an href with a prefix count, such as
  // xlink:href, whatever the prefix is.
  std::string href = Trim(Use.attribute("href").value());
  if (href.empty()) {
    for (const pugi::xml_attribute& attribute : Use.attributes()) {
      const char* name = attribute.name();
      const char* colon = std::strchr(name, ':');
      if (colon && std::strcmp(colon, ":href") == 0) href = Trim(attribute.value());
    }
  }
  // Only references into this file are drawn.
  const auto found = href.size() > 1 && href[0] == '#' ? FById.find(href.substr(1)) : FById.end();
  // A missing target or a reference to another file leaves the group empty, and Walk then drops
  // the item.
  if (found == FById.end()) return;
  const pugi::xml_node target = found->second;
  // Suppose group g holds a <use> of g. The first expansion puts g into FExpanding and walks it,
  // meets the same <use> again and stops here; without this test the recursion would go on until
  // the depth limit.
  if (FExpanding.count(target) || target == Use)
    ElementError(Use, "<use> kendisini içeren bir öğeye başvuruyor");
  TSvgMatrix inner;
  try {
    auto length = [&](const char* Name, double Base) {
      const char* text = Use.attribute(Name).value();
      return text[0] ? ParseLength(text, Base, Name) : 0.0;
    };
    // The shift is multiplied on the right of Ctm, so x and y are measured in the space of the
    // <use>, after its own transform has been taken into account.
    inner = Ctm.Times(Translation(length("x", FViewportWidth), length("y", FViewportHeight)));
    if (S.LocalName(target) == "symbol" && target.attribute("viewBox")) {
      const std::vector<double> box = ParseNumberList(target.attribute("viewBox").value());
      if (box.size() != 4 || !(box[2] > 0) || !(box[3] > 0)) throw ESvgError("sembolün viewBox değeri geçersiz");
      // The viewport: the use's width and height, else the symbol's, else the whole of it.
      auto size = [&](const char* Name, double Whole) {
        for (const pugi::xml_node& node : {Use, target}) {
          const std::string text = Trim(node.attribute(Name).value());
          if (!text.empty() && text != "auto") return ParseLength(text, Whole, Name);
        }
        return Whole;
      };
      // Multiplied last and so applied first: the symbol's content is fitted into the viewport,
      // and only then moved to x and y.
      inner = inner.Times(ViewBoxTransform(box, size("width", FViewportWidth), size("height", FViewportHeight),
                                           target.attribute("preserveAspectRatio").value()));
    }
  } catch (const ESvgError& error) {
    ElementError(Use, error.what());
  }
  FExpanding.insert(target);
  // ElementKind ignores a symbol, so walking the symbol itself would draw nothing. Its children
  // are walked instead, and its own style is read here because no Walk does that for it.
  if (S.LocalName(target) == "symbol") {
    TInherited style = Style;
    try {
      style = Inherit(target, Style);
    } catch (const ESvgError& error) {
      ElementError(target, error.what());
    }
    for (const pugi::xml_node& child : target.children()) {
      if (child.type() != pugi::node_element) continue;
      std::optional<TArt> item = Walk(child, inner, style, Depth + 1, false);
      if (item) Group.Children.push_back(std::move(*item));
    }
  } else {
    // An ordinary target goes through Walk like any other element, with its own transform inside
    // that of the <use> and with the inherited style of the <use>, not that of its place in the
    // document.
    std::optional<TArt> item = Walk(target, inner, Style, Depth + 1, false);
    if (item) Group.Children.push_back(std::move(*item));
  }
  // Erased so that a later <use> of the same target can expand again; only nested use of it is a
  // loop.
  FExpanding.erase(target);
}

// Compares whole names, case included. defs, symbol and clipPath are in none of the lists and are
// ignored, so their content is drawn only through a reference.
TSvgElementKind ElementKind(const std::string& LocalName) {
  static const char* kContainers[] = {"g", "a", "switch", "svg"};
  static const char* kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
  auto one_of = [&](const auto& Names) {
    return std::find(std::begin(Names), std::end(Names), LocalName) != std::end(Names);
  };
  if (one_of(kContainers)) return ekContainer;
  if (one_of(kShapes)) return ekShape;
  if (LocalName == "use") return ekUse;
  if (LocalName == "text" || LocalName == "image") return ekTextOrImage;
  return ekIgnored;
}

TArt TImporter::ItemIdentity(const pugi::xml_node& Node, const TInherited& Style) const {
  TArt art;
  // display is read from the element itself, while visibility comes through the inherited style. A
  // child can therefore make itself visible again inside an invisible parent.
  art.Hidden = S.StyleValue(Node, "display") == "none" || Style.Invisible;
  const std::string locked = S.SodipodiAttribute(Node, "insensitive").value();
  // Any value but "false", "0" and the empty text locks the item.
  art.Locked = !locked.empty() && locked != "false" && locked != "0";
  art.Id = Node.attribute("id").value();
  const char* label = S.InkscapeAttribute(Node, "label").value();
  // The label is what a user sees in the layer list, so it wins over the id. The name stays empty
  // when both are missing.
  art.Name = label[0] ? label : art.Id;
  return art;
}

// The tolerance must come from the full matrix to the document, so that arcs keep their precision
// under every transform above the element. The result of Shape needs no test, as it handles each
// kind that ElementKind calls a shape.
bool TImporter::ShapeItem(const pugi::xml_node& Node, const std::string& Kind, const TSvgMatrix& ToDocument,
                          const TInherited& Style, TArt& Art) const {
  std::vector<TSvgSubpath> paths;
  Shape(Node, Kind, Tolerance(ToDocument), paths);
  if (paths.empty()) return false;  // nothing drawn: empty data or zero size
  TArt path = PathArt(paths, ToDocument, Style);
  // PathArt starts from a fresh TArt, so the identity already in Art is carried over before Art is
  // replaced. A new field set in ItemIdentity has to be copied here too.
  path.Hidden = Art.Hidden;
  path.Locked = Art.Locked;
  path.Id = Art.Id;
  path.Name = Art.Name;
  Art = std::move(path);
  return true;
}

void TImporter::TextOrImageItem(const pugi::xml_node& Node, const std::string& Kind, const TSvgMatrix& ToDocument,
                                TArt& Art) const {
  // An image whose address starts with "data:" carries its pixels inside the file and becomes a
  // raster item; any other image is a placed one.
  Art.Kind = TArt::akOther;
  Art.TypeName = Kind == "text" ? "TextFrame"
               : StartsWith(Node.attribute("href").value(), "data:") ||
                         StartsWith(Node.attribute("xlink:href").value(), "data:")
                   ? "RasterItem"
                   : "PlacedItem";
  // x and y of a text can list one position per character; the first one is the anchor.
  auto first = [&](const char* Name) {
    const std::vector<double> values = ParseNumberList(Node.attribute(Name).value());
    return values.empty() ? 0.0 : values[0];
  };
  const double x = first("x"), y = first("y");
  const double w = Kind == "image" ? first("width") : 0, h = Kind == "image" ? first("height") : 0;
  // All four corners are transformed, because under rotation or skew any of them can become the
  // outermost. A text has no width or height here, so its four corners coincide.
  const TSvgPoint corners[4] = {ToDocument.Apply({x, y}), ToDocument.Apply({x + w, y}),
                                ToDocument.Apply({x + w, y + h}), ToDocument.Apply({x, y + h})};
  double left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
  for (const TSvgPoint& corner : corners) {
    left = std::min(left, corner.X);
    right = std::max(right, corner.X);
    // Top is the largest y, as y points up in the document.
    top = std::max(top, corner.Y);
    bottom = std::min(bottom, corner.Y);
  }
  // Negating the whole comparison catches NaN too, since a comparison with NaN is false.
  if (!(std::abs(left) <= kMaxCoordinate && std::abs(right) <= kMaxCoordinate && std::abs(top) <= kMaxCoordinate &&
        std::abs(bottom) <= kMaxCoordinate))
    throw ESvgError("dönüştürülen koordinatlar çok büyük");
  Art.Bounds[0] = left;
  Art.Bounds[1] = top;
  Art.Bounds[2] = right;
  Art.Bounds[3] = bottom;
}

void TImporter::ContainerChildren(const pugi::xml_node& Node, const TSvgMatrix& Ctm, const TInherited& Style,
                                  int Depth, bool AsLayer, TArt& Group) {
  const bool alternatives = S.LocalName(Node) == "switch";
  const std::string groupmode = S.InkscapeAttribute(Node, "groupmode").value();
  for (const pugi::xml_node& child : Node.children()) {
    if (child.type() != pugi::node_element) continue;
    // A nested layer needs an unbroken chain: Node itself must be drawn as a layer and be marked
    // as one, and so must the child. Otherwise a marked child becomes an ordinary group.
    const bool sublayer = AsLayer && S.LocalName(child) == "g" && groupmode == "layer" &&
                          std::string(S.InkscapeAttribute(child, "groupmode").value()) == "layer";
    std::optional<TArt> item = Walk(child, Ctm, Style, Depth + 1, sublayer);
    if (item) Group.Children.push_back(std::move(*item));
    if (alternatives && !Group.Children.empty()) break;  // only the first alternative draws
  }
}

// Runs after the children are in place, since a group's mask must be pushed last to lie in front
// of them.
TArt TImporter::Clipped(TArt Art, TArt Mask, const pugi::xml_node& Node) {
  if (Art.Kind == TArt::akGroup) {
    Art.Clipped = true;
    Art.Children.push_back(std::move(Mask));  // the mask is the group's frontmost child
    return Art;
  }
  // A clipped shape is a clipping group holding the mask and the shape.
  TArt group;
  // The wrapper takes over the name, id and tag, so from outside it stands for the element. The
  // shape inside gets a second tag for the same node and gives up its id, which would otherwise
  // occur twice. The first tag must be copied before it is replaced.
  group.Kind = TArt::akGroup;
  group.Clipped = true;
  group.Name = Art.Name;
  group.Id = Art.Id;
  group.Tag = Art.Tag;
  group.Hidden = Art.Hidden;
  group.Locked = Art.Locked;
  Art.Tag = NewTag(Node);
  Art.Id.clear();
  group.Children.push_back(std::move(Art));
  group.Children.push_back(std::move(Mask));
  return group;
}

// Reads one element, then its children. Nothing comes back for ignored elements, for shapes
// without geometry and for a <use> that draws nothing; an empty group is kept.
std::optional<TArt> TImporter::Walk(const pugi::xml_node& Node, const TSvgMatrix& ParentCtm, const TInherited& Parent,
                                    int Depth, bool AsLayer) {
  const std::string kind = S.LocalName(Node);
  const TSvgElementKind element = ElementKind(kind);
  if (element == ekIgnored) return std::nullopt;  // defs, styles, metadata, foreign elements
  // Children of containers and the content of <use> elements both add a level, so this bounds the
  // recursion and with it the call stack.
  if (Depth > kMaxSvgDepth)
    throw ESvgError("SVG öğe derinliği sınırı aşıldı (en fazla " + std::to_string(kMaxSvgDepth) + " düzey).");

  TArt art;
  TSvgMatrix ctm;
  TInherited style;
  std::optional<TArt> mask;
  try {
    // The element's own transform is applied first, then those of its ancestors.
    ctm = ParentCtm.Times(S.ElementTransform(Node));
    style = Inherit(Node, Parent);
    const TSvgMatrix to_document = S.ToDocument.Times(ctm);
    art = ItemIdentity(Node, style);
    if (AsLayer) {
      art.Kind = TArt::akLayer;
      if (art.Name.empty()) art.Name = "Layer " + std::to_string(++FLayerCounter);
    } else if (element == ekContainer || element == ekUse) {
      art.Kind = TArt::akGroup;
    } else if (element == ekShape) {
      // Leaves before a tag or a mask is made, so an empty shape uses up neither tags nor the item
      // count.
      if (!ShapeItem(Node, kind, to_document, style, art)) return std::nullopt;
    } else {
      TextOrImageItem(Node, kind, to_document, art);
    }
    if (!AsLayer && kind != "svg") mask = ClipMask(S.StyleValue(Node, "clip-path"), ctm);
  } catch (const ESvgError& error) {
    ElementError(Node, error.what());
  }
  // The mask, if there is one, took its tag inside the try block, so its number is lower than the
  // element's.
  art.Tag = NewTag(Node);
  // Counted while the item has no children yet apart from the sub-paths of a compound path; group
  // children count themselves in their own Walk and would otherwise be counted twice.
  Count(art);
  if (mask) Count(*mask);
  if (element == ekUse) {
    ExpandUse(Node, ctm, style, Depth, art);
    if (art.Children.empty()) return std::nullopt;  // a reference to nothing draws nothing
  }
  // Children are walked outside the try block above. An error from a child already names its
  // element and line, and catching it there would wrap it once more for every ancestor.
  if (element == ekContainer) ContainerChildren(Node, ctm, style, Depth, AsLayer, art);
  if (mask) return Clipped(std::move(art), std::move(*mask), Node);
  return art;
}

namespace {

// Whether Art holds a closed path that encloses some area, at any depth.
bool HoldsArea(const TArt& Art) {
  // Groups and compound paths need just one child with area. A layer or an unread text or image
  // gives false.
  switch (Art.Kind) {
    case TArt::akPath: return Art.Closed && !EnclosesNoArea(Art);
    case TArt::akCompound:
    case TArt::akGroup: return std::any_of(Art.Children.begin(), Art.Children.end(), HoldsArea);
    default: return false;
  }
}

}  // namespace

// Marks the items of a layer, not the layer itself, and goes down into sublayers. Strict takes
// everything without asking; otherwise each item left out is noted with the reason, and hidden,
// locked or result sublayers are passed over without a note.
void TImporter::SelectIn(TArt& Layer, bool Strict) {
  for (TArt& item : Layer.Children) {
    if (item.Kind == TArt::akLayer) {
      if (Strict || (!item.Hidden && !item.Locked && !StartsWith(item.Name, kResultLayerPrefix))) SelectIn(item, Strict);
      continue;
    }
    std::string reason;
    if (!Strict) {
      // The first reason that fits is the one reported: an item both hidden and locked is noted as
      // hidden. One open sub-path is enough to leave out a whole compound path.
      if (item.Hidden)
        reason = "gizli";
      else if (item.Locked)
        reason = "kilitli";
      else if (item.Kind == TArt::akOther)
        reason = "desteklenmeyen nesne: " + item.TypeName;
      else if (item.Kind == TArt::akPath && !item.Closed)
        reason = "açık yol";
      else if (item.Kind == TArt::akCompound &&
               std::any_of(item.Children.begin(), item.Children.end(), [](const TArt& Path) { return !Path.Closed; }))
        reason = "açık yol";
      else if (!HoldsArea(item))
        reason = item.Kind == TArt::akGroup ? "kapalı yol yok" : "alan kaplamayan yol";
    }
    if (reason.empty()) {
      item.Selected = true;
      ++S.SelectedCount;
    } else {
      S.Skipped.push_back((item.Name.empty() ? "adsız" : item.Name) + " (" + reason + ")");
    }
  }
}

void TImporter::ApplySelection(std::vector<TArt>& Layers) {
  // The pointers lead into Layers and its nested children, so nothing may be added to or removed
  // from those vectors until this method returns.
  std::vector<TArt*> all;  // every art, layers included, in document order
  auto collect = [&](auto&& Self, TArt& Art) -> void {
    all.push_back(&Art);
    for (TArt& child : Art.Children) Self(Self, child);
  };
  for (TArt& layer : Layers) collect(collect, layer);

  switch (FSelection.Kind) {
    case TSvgSelection::skDefault:
    case TSvgSelection::skAll: {
      const bool strict = FSelection.Kind == TSvgSelection::skAll;
      for (TArt& layer : Layers)
        if (strict || (!layer.Hidden && !layer.Locked && !StartsWith(layer.Name, kResultLayerPrefix)))
          SelectIn(layer, strict);
      break;
    }
    case TSvgSelection::skLayer:
      for (const std::string& name : FSelection.Names) {
        bool found = false;
        // Every layer with the name is taken, at any depth. The named layer itself may be hidden,
        // locked or a result layer, as only its content is tested.
        for (TArt* art : all) {
          if (art->Kind != TArt::akLayer || art->Name != name) continue;
          found = true;
          SelectIn(*art, false);
        }
        if (!found) throw ESvgError("SVG'de bu adda katman yok: " + name);
      }
      break;
    case TSvgSelection::skIds:
      for (const std::string& id : FSelection.Names) {
        // A <use> repeats the ids of what it draws, so several items can share one; the first in
        // document order is chosen.
        const auto art = std::find_if(all.begin(), all.end(), [&](const TArt* Art) { return !id.empty() && Art->Id == id; });
        if (art == all.end()) throw ESvgError("SVG'de bu kimlikte çizim öğesi yok: " + id);
        // The id of a layer selects its content under the usual tests. Any other item is taken as
        // it is, even if hidden or open, and a repeated id does not count it twice.
        if ((*art)->Kind == TArt::akLayer) {
          SelectIn(**art, false);
        } else if (!(*art)->Selected) {
          (*art)->Selected = true;
          ++S.SelectedCount;
        }
      }
      break;
  }
}

std::vector<std::string> TImporter::Run(const std::string& DocumentName, const std::string& FilePath) {
  const pugi::xml_node root = S.Xml.document_element();
  // Comes before the root's name is tested, because a root written as svg:svg is recognised only
  // once its prefix is known.
  ReadNamespaces(root);
  if (S.LocalName(root) != "svg") throw ESvgError("Dosya bir SVG belgesi değil: kök öğe <svg> olmalı.");
  ReadViewport(root);

  // Every id, for references (clip paths) and for the writer's new ids.
  struct TIdWalker : pugi::xml_tree_walker {
    TImporter* Owner;
    // Returning true keeps the traversal going; false would end it and leave later ids unknown. It
    // starts at the document, so the root element is visited as well.
    bool for_each(pugi::xml_node& Node) override {
      if (Node.type() != pugi::node_element) return true;
      const char* id = Node.attribute("id").value();
      if (id[0]) {
        Owner->S.Ids.insert(id);
        Owner->FById.emplace(id, Node);
      }
      return true;
    }
  } ids;
  ids.Owner = this;
  S.Xml.traverse(ids);
  // Must precede the first call of Inherit, which asks the source for style values.
  S.ReadStyleSheets();

  TInherited style;
  try {
    style = Inherit(root, TInherited{});
  } catch (const ESvgError& error) {
    ElementError(root, error.what());
  }
  std::vector<TArt> layers;  // back to front
  TArt loose;
  loose.Kind = TArt::akLayer;
  // NewTag counts from 0, so -1 cannot clash with a real element: this layer has no node of its
  // own.
  loose.Tag = S.TagPrefix() + "-1";
  for (const pugi::xml_node& child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    // Every top-level <g> becomes a layer, marked by Inkscape or not.
    const bool layer = S.LocalName(child) == "g";
    std::optional<TArt> art = Walk(child, TSvgMatrix{}, style, 1, layer);
    if (!art) continue;
    if (layer)
      layers.push_back(std::move(*art));
    else
      loose.Children.push_back(std::move(*art));
  }
  // Items outside any <g> go into one layer at the very back, and a drawing without layers gets
  // this one even if it is empty. With two unnamed groups in the file they are "Layer 1" and
  // "Layer 2", and this one is "Layer 3".
  if (!loose.Children.empty() || layers.empty()) {
    loose.Name = "Layer " + std::to_string(++FLayerCounter);
    layers.insert(layers.begin(), std::move(loose));
  }
  // Has to follow the insertion above, which moves the layers in memory, and to precede the
  // scripts, which are made from the marked items.
  ApplySelection(layers);

  return DocumentScripts(DocumentName, FilePath, S.ArtboardWidth, S.ArtboardHeight, layers);
}

}  // namespace

// Reads the forms "all", "layer=NAME" and "id=A,B". skDefault is not available as text, and empty
// text is refused. A layer name is taken whole, commas and spaces included.
TSvgSelection ParseSvgSelection(const std::string& Text) {
  TSvgSelection selection;
  if (Text == "all") {
    selection.Kind = TSvgSelection::skAll;
  } else if (StartsWith(Text, "layer=") && Text.size() > 6) {
    selection.Kind = TSvgSelection::skLayer;
    selection.Names.push_back(Text.substr(6));
  } else if (StartsWith(Text, "id=") && Text.size() > 3) {
    selection.Kind = TSvgSelection::skIds;
    std::stringstream ids(Text.substr(3));
    std::string id;
    // "a, b" gives a and b, while "a,,b" raises an error. A comma at the very end adds no empty
    // id, because std::getline finds nothing after it.
    while (std::getline(ids, id, ',')) {
      id = Trim(id);
      if (id.empty()) throw ESvgError("Seçim geçersiz: boş kimlik.");
      selection.Names.push_back(id);
    }
  } else {
    throw ESvgError("Seçim geçersiz: \"" + Text + "\" (all, layer=AD veya id=KİMLİK,… olmalı).");
  }
  return selection;
}

std::shared_ptr<const TSvgSource> OpenSvgText(TSimulatedIllustrator& App, const std::string& Text,
                                              const std::string& Path, const TSvgSelection& Selection) {
  if (Text.size() > kMaxSvgBytes)
    throw ESvgError(TooLargeText());
  std::string text = ToUtf8(Text);
  // Tested after the conversion, when whatever encoding the file had should have become UTF-8.
  if (!IsValidUtf8(text)) throw ESvgError(kNotUtf8);
  // Entities are expanded in the text itself, since pugixml does not expand those declared in a
  // DOCTYPE.
  const bool expanded = ExpandSvgEntities(text, kMaxSvgBytes);

  auto source = std::make_shared<TSvgSource>();
  source->Id = NextSourceId++;
  source->Path = Path;
  // The text is kept beside the parsed document, because error messages turn node offsets into
  // line numbers with it.
  source->Text = std::move(text);
  CheckSvgWellFormed(source->Text);
  // The default flags drop the DOCTYPE and the declaration, but the checks below need both nodes.
  // load_buffer parses a copy and leaves the text as it is.
  const pugi::xml_parse_result parsed =
      source->Xml.load_buffer(source->Text.data(), source->Text.size(), pugi::parse_default | pugi::parse_doctype |
                                                                             pugi::parse_declaration,
                              pugi::encoding_utf8);
  if (!parsed) throw ESvgError(SvgParseFailure(source->Text, parsed));
  // ExpandSvgEntities read the DOCTYPE of the prolog; one it did not read (not where it
  // looks, or one it could not make out) must not declare entities that stay unexpanded.
  int doctypes_with_entities = 0;
  for (const pugi::xml_node& node : source->Xml.children()) {
    if (node.type() == pugi::node_doctype && std::strstr(node.value(), "<!ENTITY")) ++doctypes_with_entities;
    if (node.type() == pugi::node_declaration) {
      // A missing encoding means UTF-8 in XML, and US-ASCII is a subset of it.
      const std::string encoding = Lower(node.attribute("encoding").value());
      if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8" && encoding != "us-ascii")
        throw ESvgError(kNotUtf8);
    }
  }
  // One DOCTYPE with entities is accepted if the expansion has dealt with it, and none otherwise.
  if (doctypes_with_entities > (expanded ? 1 : 0))
    throw ESvgError("SVG dosyasındaki DOCTYPE varlık (ENTITY) tanımları kabul edilmiyor.");

  std::string name = "SVG";
  std::string file;
  if (!Path.empty()) {
    // With an error code std::filesystem::absolute reports failure instead of throwing, and the
    // path is then used as the caller gave it.
    std::error_code error;
    const std::filesystem::path path = platform::Utf8Path(Path);
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    file = error ? Path : platform::Utf8Text(absolute);
    name = platform::Utf8Text(path.filename());
  }
  // The importer is needed only while the scripts are made; what outlives it is in the source.
  TImporter importer(*source, Selection);
  // BuildDocument reports a failure as text; empty text means that the document is open.
  const std::string failure = BuildDocument(App, importer.Run(name, file));
  if (!failure.empty()) throw ESvgError("SVG belgesi açılamadı: " + failure);
  return source;
}

std::shared_ptr<const TSvgSource> OpenSvgFile(TSimulatedIllustrator& App, const std::string& Path,
                                              const TSvgSelection& Selection) {
  return OpenSvgText(App, ReadDrawingFile<ESvgError>(Path, kMaxSvgBytes, "SVG"), Path, Selection);
}

int SvgSelectedCount(const TSvgSource& Source) { return Source.SelectedCount; }
// The list belongs to the source, so the reference holds only as long as the source exists.
const std::vector<std::string>& SvgSkippedItems(const TSvgSource& Source) { return Source.Skipped; }

}  // namespace lumar::formats
