/*
 * Checks an SVG text in stages that stop at the first fault by throwing ESvgError: its characters,
 * a parse of a private copy, the top-level nodes, then the whole tree in document order. Places
 * come from pointers into the parsed copy, and FailureAt turns them into a line of the given text.
 * During the walk FBindings and FDeclared hold the namespace prefixes in scope: CheckElement fills
 * them through Bind and Leave takes them back, so each visited element needs its Leave.
 */
#include "formats/svg/uSvgWellFormed.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "formats/svg/uSvgDoctype.h"
#include "formats/svg/uSvgGeometry.h"
#include "formats/svg/uXmlNames.h"
#include "illustrator/uScriptText.h"

namespace lumar::formats {

namespace {

constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
constexpr char kXmlnsNamespace[] = "http://www.w3.org/2000/xmlns/";

// The values of the XML declaration: VersionNum, EncName and yes or no. VersionNum as the
// 4th edition of XML 1.0 and expat (so Firefox) take it: files say version="1" too.
bool IsDeclarationValue(std::string_view Name, std::string_view Value) {
  // The cast matters: std::isalnum is undefined for negative values, which bytes from 0x80 give
  // where char is signed.
  const auto all = [](std::string_view Text, auto Allowed) {
    return std::all_of(Text.begin(), Text.end(), [&](char Ch) { return Allowed(static_cast<unsigned char>(Ch)); });
  };
  if (Name == "version")
    return !Value.empty() && all(Value, [](unsigned char Ch) { return std::isalnum(Ch) || std::strchr("_.:-", Ch); });
  // "UTF-8" passes, "8859-1" does not, because the first character has to be a letter.
  if (Name == "encoding")
    return !Value.empty() && std::isalpha(static_cast<unsigned char>(Value[0])) &&
           all(Value, [](unsigned char Ch) { return std::isalnum(Ch) || Ch == '.' || Ch == '_' || Ch == '-'; });
  // Only standalone is left here: CheckDeclaration has already refused names outside its list of
  // three.
  return Value == "yes" || Value == "no";
}

// "xlink:href" gives "xlink"; "href" gives an empty view, which callers read as no prefix. The
// view points into Name's characters, so they have to outlive it.
std::string_view PrefixOf(std::string_view Name) {
  const std::size_t colon = Name.find(':');
  return colon == std::string_view::npos ? std::string_view() : Name.substr(0, colon);
}

std::string_view LocalPart(std::string_view Name) {
  const std::size_t colon = Name.find(':');
  return colon == std::string_view::npos ? Name : Name.substr(colon + 1);
}

// Text in double quotes (built by appending: GCC 12 warns falsely on "\"" + std::string).
std::string Quoted(std::string_view Text) {
  std::string out = "\"";
  out.append(Text);
  out += '"';
  return out;
}

// The texts carry no full stop, since FailureAt adds one.
std::string XmlErrorText(pugi::xml_parse_status Status) {
  switch (Status) {
    case pugi::status_out_of_memory: return "bellek yetersiz";
    case pugi::status_unrecognized_tag: return "tanınmayan etiket";
    case pugi::status_bad_pi: return "bozuk işleme yönergesi";
    case pugi::status_bad_comment: return "bozuk yorum";
    case pugi::status_bad_cdata: return "bozuk CDATA bölümü";
    case pugi::status_bad_doctype: return "bozuk DOCTYPE";
    case pugi::status_bad_pcdata: return "bozuk metin";
    case pugi::status_bad_start_element: return "bozuk açılış etiketi";
    case pugi::status_bad_attribute: return "bozuk öznitelik";
    case pugi::status_bad_end_element: return "bozuk kapanış etiketi";
    case pugi::status_end_element_mismatch: return "açılış ve kapanış etiketleri uyuşmuyor";
    case pugi::status_no_document_element: return "kök öğe yok";
    default: return "XML okunamadı";
  }
}

std::string FailureAt(const std::string& Text, std::ptrdiff_t Offset, const std::string& Why) {
  return "SVG dosyası okunamadı (satır " + std::to_string(SvgLineAt(Text, Offset)) + "): " + Why + ".";
}

// Walks a copy of the text parsed in place, without expanding references: every name and
// value points into the copy, so its offset is its place in the file and its text is the
// file's own.
class TChecker {
 public:
  // The copy ends in a line feed of its own: the reader in place drops the last byte of a
  // text that runs to the end of its buffer, which would hide text after the root.
  explicit TChecker(const std::string& Text) : FText(Text), FCopy(Text + "\n") {}

  void Run() {
    // Comes first so that the parsed copy holds no NUL: the later checks read names and values as
    // C strings and would stop at one.
    CheckCharacters();
    // parse_escapes and parse_eol are left out so that no character shifts: "&amp;" stays five
    // bytes and offsets hold. parse_fragment lets the parse accept a file without a root or with
    // text beside it, which CheckProlog then reports.
    const unsigned flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                           pugi::parse_doctype | pugi::parse_fragment;
    const pugi::xml_parse_result parsed =
        FXml.load_buffer_inplace(FCopy.data(), FCopy.size(), flags, pugi::encoding_utf8);
    if (!parsed) throw ESvgError(SvgParseFailure(FText, parsed));
    CheckProlog();
    Walk();
  }

 private:
  // The caller's string has to outlive the checker. Lines are counted in it and not in FCopy,
  // where the parse overwrites some bytes, line feeds among them, with terminators.
  const std::string& FText;
  std::string FCopy;
  // Its nodes, like the views in FBindings and FDeclared, point into FCopy, which therefore must
  // not be resized or reassigned after the parse.
  pugi::xml_document FXml;
  // The namespaces bound to each prefix in scope, innermost last ("" is the default), and
  // the prefixes declared by the open elements, in order.
  std::unordered_map<std::string_view, std::vector<std::string_view>> FBindings;
  std::vector<std::string_view> FDeclared;

  [[noreturn]] void Fail(std::ptrdiff_t Offset, const std::string& Why) const {
    throw ESvgError(FailureAt(FText, Offset, Why));
  }

  // Where a string of the parsed copy starts in the file; 0 for strings outside it (empty
  // names and values are the reader's own constant).
  std::ptrdiff_t OffsetOf(const char* Pointer) const {
    const char* begin = FCopy.data();
    return Pointer >= begin && Pointer < begin + FCopy.size() ? Pointer - begin : 0;
  }

  void CheckCharacters() const {
    for (std::size_t i = 0; i < FText.size();) {
      const auto byte = static_cast<unsigned char>(FText[i]);
      char32_t code = byte;
      std::size_t length = 1;
      // ASCII needs no decoding. A lone surrogate, which WTF-8 can encode, is refused by IsXmlChar
      // below.
      if (byte >= 0x80) length = DecodeWtf8(FText, i, code);
      // Length 0 has to be caught here, since adding it to i would loop forever. The message then
      // names the raw byte: 0xFF shows as U+00FF.
      if (length == 0 || !IsXmlChar(code))
        Fail(static_cast<std::ptrdiff_t>(i),
             "XML'de izin verilmeyen bir karakter var (" + CodeName(length ? code : byte) + ")");
      i += length;
    }
  }

  static std::string CodeName(char32_t Code) {
    // Room for "U+", up to eight hex digits and the terminator; code 1 gives "U+0001".
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(Code));
    return text;
  }

  void CheckProlog() const {
    int elements = 0, doctypes = 0;
    for (const pugi::xml_node& node : FXml.children()) {
      // DOCTYPE and text nodes have no name, so their value gives the place.
      const std::ptrdiff_t at = OffsetOf(node.name()[0] ? node.name() : node.value());
      switch (node.type()) {
        case pugi::node_declaration: {
          // "<?xml" starts the file (after a byte order mark, if any).
          const std::ptrdiff_t start = FText.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
          // The reader takes "<?XML" in any case for the declaration; only "<?xml" is.
          if (std::strcmp(node.name(), "xml") != 0)
            Fail(at, Quoted(node.name()) + " geçerli bir işleme yönergesi adı değil");
          // The name lies two bytes after the start of "<?": at 2, or at 5 behind a byte order
          // mark. White space ahead of it leaves no node, so the first_child test alone would let
          // " <?xml" through; there the name is at 3.
          if (node != FXml.first_child() || at != start + 2)
            Fail(at, "XML bildirimi (<?xml …?>) yalnızca dosyanın en başında olabilir");
          CheckDeclaration(node, at);
          break;
        }
        case pugi::node_doctype: {
          if (++doctypes > 1 || elements > 0) Fail(at, "DOCTYPE yalnızca bir kez ve kök öğeden önce yazılabilir");
          const std::optional<TDoctypeFault> fault = DoctypeFault(node.value());
          // fault->At counts from the start of the value, which is where "at" points for this
          // nameless node.
          if (fault) Fail(at + static_cast<std::ptrdiff_t>(fault->At), "DOCTYPE bozuk: " + fault->Why);
          // The reader skips white space before the value, so the byte ahead of it decides: in
          // "<!DOCTYPEsvg>" it is the "E".
          if (node.value()[0] && !std::strchr(" \t\r\n", FCopy[at - 1]))
            Fail(at, "DOCTYPE bozuk: \"<!DOCTYPE\" ile ad arasında boşluk gerekli");
          break;
        }
        case pugi::node_element:
          if (++elements > 1)
            Fail(at, std::string("kök öğeden sonra ikinci bir kök öğe var (<").append(node.name()).append(">)"));
          break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
          // Stepping over leading white space names the line of the first visible character:
          // "\n\nabc" adds 2. A CDATA section fails here even when blank.
          Fail(at + static_cast<std::ptrdiff_t>(std::strspn(node.value(), " \t\r\n")),
               "kök öğenin dışında metin var");
        default: break;
      }
    }
    // parse_fragment keeps the reader from reporting this itself, so its sentence is reused, with
    // the end of the file as the place.
    if (elements == 0) Fail(static_cast<std::ptrdiff_t>(FText.size()), XmlErrorText(pugi::status_no_document_element));
  }

  void CheckDeclaration(const pugi::xml_node& Declaration, std::ptrdiff_t At) const {
    static const char* const kOrder[] = {"version", "encoding", "standalone"};
    // Moves only forward through kOrder. With version and standalone it goes 0, 1, past encoding
    // to 2, then 3. A repeated, misplaced or unknown name finds no match ahead, runs to 3 and
    // fails.
    std::size_t next = 0;
    for (const pugi::xml_attribute& attribute : Declaration.attributes()) {
      while (next < 3 && std::strcmp(attribute.name(), kOrder[next]) != 0) ++next;
      // The second condition refuses a first attribute other than version: encoding in front
      // leaves next at 1.
      if (next == 3 || (next > 0 && attribute == Declaration.first_attribute()))
        Fail(At, "XML bildirimi bozuk: önce version, sonra encoding ve standalone yazılır");
      if (!IsDeclarationValue(attribute.name(), attribute.value()))
        Fail(At, "XML bildirimindeki " + Quoted(attribute.name()) + " değeri geçersiz: " + Quoted(attribute.value()));
      ++next;
    }
    // Fails only for a declaration without attributes, as a first attribute has had to be version
    // to get this far.
    if (!Declaration.attribute("version")) Fail(At, "XML bildiriminde sürüm (version) yok");
  }

  // Every node below the document, depth first without recursion (the depth is the file's).
  void Walk() {
    std::vector<std::size_t> scopes;  // FDeclared's size before each open element
    pugi::xml_node node = FXml.first_child();
    while (node) {
      Visit(node, scopes);
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      // Climbs from a last child, leaving each finished element on the way. For <a><b/><c/></a>
      // the order is: visit a, visit b, leave b, visit c, leave c, leave a.
      while (node && !node.next_sibling()) {
        Leave(node, scopes);
        node = node.parent();
        // The document itself was not visited; the null node ends both loops.
        if (node == FXml) node = pugi::xml_node();
      }
      if (node) {
        Leave(node, scopes);
        node = node.next_sibling();
      }
    }
  }

  void Visit(const pugi::xml_node& Node, std::vector<std::size_t>& Scopes) {
    switch (Node.type()) {
      // The size is taken before CheckElement binds anything, so the element's own declarations
      // lie above the mark and go when it is left.
      case pugi::node_element: Scopes.push_back(FDeclared.size()); CheckElement(Node); break;
      case pugi::node_pcdata: CheckText(Node); break;
      case pugi::node_comment:
        // A last "-" counts too, because it meets the closing "-->": "<!--a--->" has the value
        // "a-". The test for an empty value keeps the index from falling below 0.
        if (std::strstr(Node.value(), "--") || (Node.value()[0] && Node.value()[std::strlen(Node.value()) - 1] == '-'))
          Fail(OffsetOf(Node.value()), "yorumun içinde \"--\" var");
        break;
      case pugi::node_pi:
        if (!IsPiTarget(Node.name()))
          Fail(OffsetOf(Node.name()), Quoted(Node.name()) + " geçerli bir işleme yönergesi adı değil");
        break;
      // CDATA sections end up here: "<" and "&" are plain characters in them, and CheckCharacters
      // has seen the rest.
      default: break;
    }
  }

  void Leave(const pugi::xml_node& Node, std::vector<std::size_t>& Scopes) {
    if (Node.type() != pugi::node_element) return;
    // If the root declares one prefix and its child two, the marks are 0 and 1, and leaving the
    // child cuts FDeclared from 3 to 1. Each entry dropped uncovers the outer binding of its
    // prefix.
    for (; FDeclared.size() > Scopes.back(); FDeclared.pop_back()) FBindings[FDeclared.back()].pop_back();
    Scopes.pop_back();
  }

  // The namespace Prefix is bound to in scope; null when it is unbound.
  const std::string_view* Namespace(std::string_view Prefix) const {
    // Leave empties a prefix's list but keeps its key, so an empty list means unbound as well.
    const auto bound = FBindings.find(Prefix);
    return bound == FBindings.end() || bound->second.empty() ? nullptr : &bound->second.back();
  }

  // Takes two passes over the attributes, because a prefix may be used before its declaration in
  // the same tag: <g a:x="1" xmlns:a="u"> is sound.
  void CheckElement(const pugi::xml_node& Node) {
    const std::string_view name = Node.name();
    std::string element = "<";
    element.append(name);
    element += ">";
    if (!IsQualifiedName(name)) Fail(OffsetOf(Node.name()), Quoted(name) + " geçerli bir XML adı değil");
    std::unordered_set<std::string_view> names;
    for (const pugi::xml_attribute& attribute : Node.attributes()) {
      const std::string_view attribute_name = attribute.name();
      const std::ptrdiff_t at = OffsetOf(attribute.name());
      if (!IsQualifiedName(attribute_name)) Fail(at, Quoted(attribute_name) + " geçerli bir XML adı değil");
      if (!names.insert(attribute_name).second)
        Fail(at, element + " öğesinde " + Quoted(attribute_name) + " özniteliği iki kez yazılmış");
      CheckValue(attribute.value(), Quoted(attribute_name) + " özniteliğinin değerinde");
      if (attribute_name == "xmlns" || PrefixOf(attribute_name) == "xmlns") Bind(attribute);
    }
    // Has to wait for the first pass, since the element's own prefix may be declared on it.
    CheckBound(name, OffsetOf(Node.name()));
    // Unique by namespace and local name, once the element's own declarations are known.
    std::map<std::pair<std::string_view, std::string_view>, std::string_view> expanded;
    for (const pugi::xml_attribute& attribute : Node.attributes()) {
      const std::string_view attribute_name = attribute.name(), prefix = PrefixOf(attribute_name);
      // The default namespace does not apply to attributes, so for names without a prefix the
      // check of written names is enough.
      if (prefix.empty() || prefix == "xmlns") continue;
      CheckBound(attribute_name, OffsetOf(attribute.name()));
      // With a and b both bound to "u", a:x and b:x share the key ("u", "x"), and the second one
      // fails.
      const auto [earlier, fresh] =
          expanded.emplace(std::make_pair(NamespaceOf(prefix), LocalPart(attribute_name)), attribute_name);
      if (!fresh)
        Fail(OffsetOf(attribute.name()), element + " öğesinde " + Quoted(earlier->second) + " ve " +
                                             Quoted(attribute_name) + " aynı ad alanında aynı öznitelik");
    }
  }

  std::string_view NamespaceOf(std::string_view Prefix) const {
    if (Prefix == "xml") return kXmlNamespace;
    const std::string_view* bound = Namespace(Prefix);
    return bound ? *bound : std::string_view();
  }

  void CheckBound(std::string_view Name, std::ptrdiff_t At) const {
    const std::string_view prefix = PrefixOf(Name);
    // An element called xmlns:a fails here, because Bind refuses to bind xmlns.
    if (!prefix.empty() && prefix != "xml" && !Namespace(prefix))
      Fail(At, Quoted(std::string(prefix) + ":") + " ön eki hiçbir ad alanına bağlanmamış (xmlns:" +
                   std::string(prefix) + " tanımı yok)");
  }

  void Bind(const pugi::xml_attribute& Declaration) {
    const std::string_view name = Declaration.name(), value = Declaration.value();
    const std::string_view prefix = name == "xmlns" ? std::string_view() : LocalPart(name);
    const bool xml_namespace = value == kXmlNamespace, xmlns_namespace = value == kXmlnsNamespace;
    // An empty value is accepted only for the default namespace, where xmlns="" switches it off.
    const bool sound = prefix == "xml"     ? xml_namespace
                       : prefix == "xmlns" ? false
                       : prefix.empty()    ? !xml_namespace && !xmlns_namespace
                                           : !value.empty() && !xml_namespace && !xmlns_namespace;
    if (!sound) Fail(OffsetOf(Declaration.name()), Quoted(name) + " ad alanı tanımı geçersiz");
    // Both pushes belong together: Leave pops one binding for each entry of FDeclared.
    FBindings[prefix].push_back(value);
    FDeclared.push_back(prefix);
  }

  void CheckText(const pugi::xml_node& Node) const {
    const char* text = Node.value();
    if (const char* end = std::strstr(text, "]]>"))
      Fail(OffsetOf(end), "metinde \"]]>\" var (yerine ]]&gt; yazılmalı)");
    CheckValue(text, "metinde");
  }

  // An attribute value or text as written: "<" only in text (where the reader took it as
  // markup), and every "&" a reference to a character XML allows or to a predefined entity.
  void CheckValue(const char* Value, const std::string& Where) const {
    for (const char* at = Value; *at; ++at) {
      if (*at == '<') Fail(OffsetOf(at), Where + " \"<\" var (yerine &lt; yazılmalı)");
      if (*at != '&') continue;
      // Finds the next ";" however far away. In "a & b; c" the reference becomes " b", which is no
      // name, so the "&" is reported as a bare one.
      const char* end = std::strchr(at, ';');
      const std::string_view reference(at + 1, end ? static_cast<std::size_t>(end - at - 1) : 0);
      if (!end || reference.empty() || (reference[0] != '#' && !IsNcName(reference)))
        Fail(OffsetOf(at), Where + " bir başvuru başlatmayan \"&\" var (yerine &amp; yazılmalı)");
      const std::string written = std::string("&").append(reference) + ";";
      if (reference[0] == '#') {
        const std::optional<char32_t> code = CharacterReference(reference);
        if (!code) Fail(OffsetOf(at), Where + " \"" + written + "\" bozuk bir karakter başvurusu");
        if (!IsXmlChar(*code))
          Fail(OffsetOf(at), Where + " \"" + written + "\" XML'de izin verilmeyen bir karaktere başvuruyor");
      } else if (reference != "lt" && reference != "gt" && reference != "amp" && reference != "apos" &&
                 reference != "quot") {
        Fail(OffsetOf(at), Where + " \"" + written + "\" varlığı tanımlanmamış");
      }
      // Goes on after the ";", as the reference has been checked whole.
      at = end;
    }
  }

  // The code of "#123" or "#x7B" (0x110000 for any beyond Unicode); none when the digits are
  // malformed.
  static std::optional<char32_t> CharacterReference(std::string_view Reference) {
    // Only a small x marks hex: "#X41" is read as decimal and fails at the "X".
    const bool hex = Reference.size() > 1 && Reference[1] == 'x';
    const std::string_view digits = Reference.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    char32_t code = 0;
    for (const char ch : digits) {
      int digit = -1;
      if (ch >= '0' && ch <= '9') digit = ch - '0';
      if (hex && ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
      if (hex && ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
      if (digit < 0) return std::nullopt;
      // "#x7B" gives 7, then 7 * 16 + 11 = 123. The cap keeps long digit runs from wrapping round
      // to an allowed code: even 0x110000 * 16 + 15 fits 32 bits, and IsXmlChar refuses 0x110000.
      code = std::min<char32_t>(code * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
    }
    return code;
  }
};

}  // namespace

void CheckSvgWellFormed(const std::string& Text) { TChecker(Text).Run(); }

std::string SvgParseFailure(const std::string& Text, const pugi::xml_parse_result& Result) {
  return FailureAt(Text, Result.offset, XmlErrorText(Result.status));
}

int SvgLineAt(const std::string& Text, std::ptrdiff_t Offset) {
  if (Offset < 0) return 0;
  // The checker's copy is one byte longer than the text, so an offset may lie past the end; it
  // then counts as the last line.
  const std::size_t end = std::min(static_cast<std::size_t>(Offset), Text.size());
  return 1 + static_cast<int>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

}  // namespace lumar::formats
