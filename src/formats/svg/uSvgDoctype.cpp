/*
 * Checks the form of a document type declaration's content, from the root element's name through
 * the external identifier and the internal subset, and reports the first fault with its byte
 * offset and a Turkish message. It is a recursive descent scanner: DoctypeFault starts it, each
 * method reads one construct and moves a shared position past it, and a failure leaves all of them
 * at once by an exception that DoctypeFault turns into its result. Nothing is stored or expanded:
 * entities, parameter references and content models are only checked for form.
 */
#include "formats/svg/uSvgDoctype.h"

#include <algorithm>
#include <cstring>

#include "formats/svg/uXmlNames.h"
#include "illustrator/uScriptText.h"

namespace lumar::formats {

namespace {

bool IsSpace(char Ch) { return Ch == ' ' || Ch == '\t' || Ch == '\r' || Ch == '\n'; }

// Bytes that end a name or token: white space, quotes and the markup of declarations.
bool EndsToken(char Ch) { return IsSpace(Ch) || std::strchr("\"'<>[]()|,?*+%;#&", Ch); }

// Unlike a name, a token has no rule of its own for the first character. A length of 0 from the
// decoder counts as failure, which also keeps the loop from standing still.
bool IsNmtoken(std::string_view Token) {
  if (Token.empty()) return false;
  for (std::size_t i = 0; i < Token.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeWtf8(Token, i, code);
    if (length == 0 || !IsNameChar(code)) return false;
    i += length;
  }
  return true;
}

// The test of Ch before strchr matters: strchr also finds the terminating zero, so a zero byte
// would otherwise pass as allowed.
bool IsPubidChar(char Ch) {
  return (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') || (Ch >= '0' && Ch <= '9') ||
         (Ch && std::strchr(" \r\n-'()+,./:=?;!*#@$_%", Ch));
}

// "#123" or "#x7B", without the "&" and ";".
bool IsCharacterReference(std::string_view Reference) {
  // For "#x7B" the digits are "7B"; for "#x" they are empty and the reference is refused. The
  // start given to substr is capped at the size because substr throws when it lies past the end,
  // as it would for an empty reference.
  const bool hex = Reference.size() > 1 && Reference[1] == 'x';
  const std::string_view digits = Reference.substr(std::min<std::size_t>(Reference.size(), hex ? 2 : 1));
  return !Reference.empty() && Reference[0] == '#' && !digits.empty() &&
         digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string_view::npos;
}

// Thrown by Fail and caught in DoctypeFault, so it never leaves this file.
struct TFailure {
  TDoctypeFault Fault;
};

// Holds a view, so the text must outlive the scanner. Methods expect At on the first character of
// their construct and leave it just past the last one they accepted. Run starts from the initial
// position, so an object serves for one run.
class TScanner {
 public:
  explicit TScanner(std::string_view Text) : T(Text) {}

  void Run() {
    if (!IsQualifiedName(Token())) Fail(0, "kök öğenin adı geçersiz");
    // White space is optional before "[", so "svg[" and "svg [" both pass.
    const bool spaced = Space();
    if (StartsWith("SYSTEM") || StartsWith("PUBLIC")) {
      if (!spaced) Fail(At, "dış kimlikten önce boşluk gerekli");
      ExternalId(false);
      Space();
    }
    if (At < T.size() && T[At] == '[') {
      ++At;
      InternalSubset();
      Space();
    }
    // The text must be used up exactly, so it has to be handed over without the ">" that closes
    // the declaration.
    if (At != T.size()) Fail(At, "beklenmeyen metin var");
  }

 private:
  std::string_view T;
  // Offset of the next unread character. It never passes T.size(), which StartsWith relies on,
  // since substr throws for a start beyond the end.
  std::size_t At = 0;

  [[noreturn]] static void Fail(std::size_t Where, const char* Why) { throw TFailure{{Where, Why}}; }

  // Compares characters only and does not look for the end of a word, so callers that need one
  // must ask for white space afterwards. Near the end of the text substr gives a shorter piece and
  // the result is false.
  bool StartsWith(std::string_view What) const { return T.substr(At, What.size()) == What; }

  bool Space() {
    const std::size_t start = At;
    while (At < T.size() && IsSpace(T[At])) ++At;
    return At > start;
  }

  // Stops before the ending character without reading it. The result is empty when At is already
  // on such a character or at the end, so callers have to check what they get.
  std::string_view Token() {
    const std::size_t start = At;
    while (At < T.size() && !EndsToken(T[At])) ++At;
    return T.substr(start, At - start);
  }

  void Literal(bool PublicId) {
    if (At >= T.size() || (T[At] != '"' && T[At] != '\'')) Fail(At, "tırnak içinde bir değer gerekli");
    // Only the quote that opened the literal closes it; the other kind may stand inside, as in
    // 'a"b'.
    const std::size_t end = T.find(T[At], At + 1);
    if (end == std::string_view::npos) Fail(At, "tırnak kapanmıyor");
    if (PublicId)
      for (std::size_t i = At + 1; i < end; ++i)
        if (!IsPubidChar(T[i])) Fail(i, "PUBLIC kimliğinde izin verilmeyen bir karakter var");
    At = end + 1;
  }

  // Entered just after "[" and left just after the matching "]". Each turn of the loop reads one
  // item, and white space between items is optional.
  void InternalSubset() {
    for (;;) {
      Space();
      if (At >= T.size()) Fail(At, "iç alt küme \"]\" ile kapanmıyor");
      const std::size_t start = At;
      if (T[At] == ']') {
        ++At;
        return;
      }
      // Comments must be tested before "<!", which they also begin with. The search for the end
      // starts after the four opening characters, so "<!-->" does not close itself.
      if (StartsWith("<!--")) {
        const std::size_t end = T.find("-->", At + 4);
        if (end == std::string_view::npos) Fail(start, "yorum kapanmıyor");
        const std::string_view comment = T.substr(At + 4, end - At - 4);
        // The last test catches a comment ending in three hyphens: in "<!--a--->" the first "-->"
        // starts at the second hyphen, leaving "a-" as the body.
        if (comment.find("--") != std::string_view::npos || (!comment.empty() && comment.back() == '-'))
          Fail(start, "yorumun içinde \"--\" var");
        At = end + 3;
      } else if (StartsWith("<?")) {
        At += 2;
        const std::string_view target = Token();
        if (!IsPiTarget(target))
          Fail(start, "işleme yönergesinin adı geçersiz");
        // The search starts right after the target, and "?" ends a token, so "<?a?>" gives the
        // target "a" and is closed at once.
        const std::size_t end = T.find("?>", At);
        if (end == std::string_view::npos) Fail(start, "işleme yönergesi kapanmıyor");
        At = end + 2;
      } else if (StartsWith("<!")) {
        MarkupDeclaration();
      } else if (T[At] == '%') {
        ++At;
        if (!IsNcName(Token()) || At >= T.size() || T[At] != ';') Fail(start, "parametre varlığı başvurusu bozuk");
        ++At;
      } else {
        Fail(start, "iç alt kümede beklenmeyen metin var");
      }
    }
  }

  // SYSTEM literal, or PUBLIC public-id literal (and, unless PublicAlone allows it to be left
  // out as a NOTATION may, a literal).
  void ExternalId(bool PublicAlone) {
    const bool is_public = StartsWith("PUBLIC");
    if (!is_public && !StartsWith("SYSTEM")) Fail(At, "SYSTEM veya PUBLIC gerekli");
    // Both keywords have six letters.
    At += 6;
    if (!Space()) Fail(At, "SYSTEM veya PUBLIC'ten sonra boşluk gerekli");
    Literal(is_public);
    if (!is_public) return;
    // For a notation the system literal may be missing. The white space read while looking for it
    // is then given back, so the position is just after the public literal.
    const std::size_t before = At;
    const bool spaced = Space();
    if (PublicAlone && (At >= T.size() || (T[At] != '"' && T[At] != '\''))) {
      At = before;
      return;
    }
    if (!spaced) Fail(At, "PUBLIC kimliğinden sonra boşluk ve sistem kimliği gerekli");
    Literal(false);
  }

  void Expect(char Ch, const char* Why) {
    if (At >= T.size() || T[At] != Ch) Fail(At, Why);
    ++At;
  }

  // An element type or attribute name (a QName), or with Colonless the name of a notation.
  void Name(bool Colonless = false) {
    const std::string_view name = Token();
    if (!(Colonless ? IsNcName(name) : IsQualifiedName(name))) Fail(At, "bildirimde geçerli bir ad gerekli");
  }

  void Required(const char* Why) {
    if (!Space()) Fail(At, Why);
  }

  // Reads from "<!" through ">". Faults in the keyword or the declared name are reported at the
  // start of the declaration, later ones where the scanner stands.
  void MarkupDeclaration() {
    const std::size_t start = At;
    At += 2;
    const std::string_view keyword = Token();
    if (keyword != "ELEMENT" && keyword != "ATTLIST" && keyword != "ENTITY" && keyword != "NOTATION")
      Fail(start, "bilinmeyen bildirim (ELEMENT, ATTLIST, ENTITY veya NOTATION olmalı)");
    Required("bildirimin adından önce boşluk gerekli");
    // A "%" here declares a parameter entity and must stand apart from the name: "<!ENTITY % p"
    // passes and "<!ENTITY %p" fails.
    if (keyword == "ENTITY" && At < T.size() && T[At] == '%') {
      ++At;
      Required("bildirimin adından önce boşluk gerekli");
    }
    // Entities and notations are named without a colon, element types and attributes as QNames.
    const std::string_view name = Token();
    if (!(keyword == "ENTITY" || keyword == "NOTATION" ? IsNcName(name) : IsQualifiedName(name)))
      Fail(start, "bildirimin adı geçersiz");
    if (keyword == "ELEMENT") {
      Required("öğe bildiriminde içerik tanımı gerekli");
      ContentSpec();
    } else if (keyword == "ATTLIST") {
      AttributeDefinitions();
    } else if (keyword == "ENTITY") {
      Required("varlık bildiriminde değer gerekli");
      if (At < T.size() && (T[At] == '"' || T[At] == '\'')) {
        Literal(false);
      } else {
        ExternalId(false);
        // NDATA counts only after white space. If something else follows, the position goes back
        // and the common ending below reads the white space again.
        const std::size_t before = At;
        if (Space() && StartsWith("NDATA")) {
          At += 5;
          Required("NDATA'dan sonra boşluk gerekli");
          Name(true);
        } else {
          At = before;
        }
      }
    } else {
      Required("gösterim bildiriminde kimlik gerekli");
      ExternalId(true);
    }
    Space();
    Expect('>', "bildirim \">\" ile kapanmıyor");
  }

  // EMPTY, ANY, mixed content or a content model of names, choices and sequences.
  void ContentSpec() {
    if (At >= T.size() || T[At] != '(') {
      const std::string_view word = Token();
      if (word != "EMPTY" && word != "ANY") Fail(At, "öğe bildiriminde EMPTY, ANY veya \"(\" gerekli");
      return;
    }
    ++At;
    Space();
    // Accepts "(#PCDATA)", "(#PCDATA)*" and "(#PCDATA|a)*". Once a name is listed the star is
    // required, and it must follow the ")" directly.
    if (StartsWith("#PCDATA")) {
      At += 7;
      bool names = false;
      for (;;) {
        Space();
        if (At < T.size() && T[At] == '|') {
          ++At;
          Space();
          Name();
          names = true;
        } else {
          break;
        }
      }
      Expect(')', "karışık içerik \")\" ile kapanmıyor");
      if (names) Expect('*', "adlı karışık içerik \")*\" ile kapanmalı");
      else if (At < T.size() && T[At] == '*') ++At;
      return;
    }
    Group(1);
  }

  // The rest of a choice or sequence whose "(" and white space are read; Depth counts the
  // groups open (a bound, so a file of parentheses cannot exhaust the stack).
  void Group(int Depth) {
    // ContentSpec enters with 1 and each nested "(" adds one through ContentParticle, so 64 open
    // groups pass and the 65th fails.
    if (Depth > 64) Fail(At, "içerik modeli çok derin");
    char separator = 0;
    for (;;) {
      ContentParticle(Depth);
      Space();
      if (At < T.size() && T[At] == ')') {
        ++At;
        Occurrence();
        return;
      }
      // The first separator fixes the kind of the group: in "(a|b,c)" the "|" is kept and the ","
      // then fails. Mixing the two needs an inner group, as in "(a|(b,c))".
      if (At >= T.size() || (T[At] != '|' && T[At] != ',') || (separator && T[At] != separator))
        Fail(At, "içerik modeli bozuk");
      separator = T[At++];
      Space();
    }
  }

  void ContentParticle(int Depth) {
    if (At < T.size() && T[At] == '(') {
      ++At;
      Space();
      Group(Depth + 1);
    } else {
      Name();
      Occurrence();
    }
  }

  void Occurrence() {
    // The test of T[At] rules out a zero byte, which strchr would match with its terminator.
    if (At < T.size() && std::strchr("?*+", T[At]) && T[At]) ++At;
  }

  void AttributeDefinitions() {
    for (;;) {
      // The result is kept rather than demanded at once, because white space is optional before
      // ">" but needed before a definition. "<!ATTLIST a>" with no definitions therefore passes.
      // The ">" is left for MarkupDeclaration to read.
      const bool spaced = Space();
      if (At < T.size() && T[At] == '>') return;
      if (!spaced) Fail(At, "öznitelik tanımından önce boşluk gerekli");
      Name();
      Required("öznitelik türünden önce boşluk gerekli");
      AttributeType();
      Required("öznitelik varsayılanından önce boşluk gerekli");
      if (At < T.size() && T[At] == '#' && !StartsWith("#FIXED")) {
        // "#" itself ends a token, so it must be stepped over before the keyword can be read.
        ++At;
        const std::string_view keyword = Token();
        if (keyword != "REQUIRED" && keyword != "IMPLIED") Fail(At, "öznitelik varsayılanı geçersiz");
        continue;
      }
      if (StartsWith("#FIXED")) {
        At += 6;
        Required("#FIXED'den sonra boşluk gerekli");
      }
      // Remembers the opening quote so the inside can be checked once Literal has found the end.
      // With "ab" opening at 10, At becomes 14 and the range checked is 11 up to but not including
      // 13.
      const std::size_t value = At;
      Literal(false);
      DefaultValue(value + 1, At - 1);
    }
  }

  // A default value as an attribute value holds it: no "<", and "&" only as a reference (its
  // meaning is the document's concern; here only its form).
  void DefaultValue(std::size_t From, std::size_t To) const {
    for (std::size_t i = From; i < To; ++i) {
      if (T[i] == '<') Fail(i, "öznitelik varsayılanında \"<\" var");
      if (T[i] != '&') continue;
      const std::size_t end = T.find(';', i);
      // A ";" found beyond the closing quote does not count, and the reference is then left empty.
      // In "a&b;c" the reference is "b", and the loop goes on after its ";".
      const std::string_view reference = T.substr(i + 1, end == std::string_view::npos || end > To ? 0 : end - i - 1);
      if (!IsCharacterReference(reference) && !IsNcName(reference))
        Fail(i, "öznitelik varsayılanında bir başvuru başlatmayan \"&\" var");
      i = end;
    }
  }

  void AttributeType() {
    const bool notation = StartsWith("NOTATION");
    if (notation) {
      At += 8;
      Required("NOTATION'dan sonra boşluk gerekli");
    }
    if (At < T.size() && T[At] == '(') {
      ++At;
      for (;;) {
        Space();
        const std::string_view token = Token();
        // NOTATION lists hold names without a colon, plain enumerations hold name tokens. At least
        // one entry is read before ")" is looked for.
        if (!(notation ? IsNcName(token) : IsNmtoken(token))) Fail(At, "öznitelik değerleri listesi bozuk");
        Space();
        if (At < T.size() && T[At] == ')') break;
        Expect('|', "öznitelik değerleri listesi bozuk");
      }
      ++At;
      return;
    }
    if (notation) Fail(At, "NOTATION'dan sonra \"(\" gerekli");
    // The whole token is compared, so "ID" is not mistaken for the start of "IDREFS".
    const std::string_view type = Token();
    if (type != "CDATA" && type != "ID" && type != "IDREF" && type != "IDREFS" && type != "ENTITY" &&
        type != "ENTITIES" && type != "NMTOKEN" && type != "NMTOKENS")
      Fail(At, "öznitelik türü geçersiz");
  }
};

}  // namespace

// Returns nothing when the form is right, otherwise the first fault met. Its offset counts bytes
// from the start of Text, so a caller working in a larger document has to add where Text begins.
std::optional<TDoctypeFault> DoctypeFault(std::string_view Text) {
  try {
    TScanner(Text).Run();
  } catch (const TFailure& failure) {
    return failure.Fault;
  }
  return std::nullopt;
}

}  // namespace lumar::formats
