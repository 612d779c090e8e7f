#include "formats/svg/uSvgDoctype.h"

#include <cstring>

#include "formats/svg/uXmlNames.h"
#include "illustrator/uScriptText.h"

namespace lumar::formats {

namespace {

bool IsSpace(char Ch) { return Ch == ' ' || Ch == '\t' || Ch == '\r' || Ch == '\n'; }

// Bytes that end a name or token: white space, quotes and the markup of declarations.
bool EndsToken(char Ch) { return IsSpace(Ch) || std::strchr("\"'<>[]()|,?*+%;#&", Ch); }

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

bool IsPubidChar(char Ch) {
  return (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') || (Ch >= '0' && Ch <= '9') ||
         (Ch && std::strchr(" \r\n-'()+,./:=?;!*#@$_%", Ch));
}

struct TFailure {
  TDoctypeFault Fault;
};

class TScanner {
 public:
  explicit TScanner(std::string_view Text) : T(Text) {}

  void Run() {
    if (!IsQualifiedName(Token())) Fail(0, "kök öğenin adı geçersiz");
    const bool spaced = Space();
    if (StartsWith("SYSTEM") || StartsWith("PUBLIC")) {
      const bool is_public = StartsWith("PUBLIC");
      if (!spaced) Fail(At, "dış kimlikten önce boşluk gerekli");
      At += 6;
      if (!Space()) Fail(At, "SYSTEM veya PUBLIC'ten sonra boşluk gerekli");
      Literal(is_public);
      if (is_public) {
        if (!Space()) Fail(At, "PUBLIC kimliğinden sonra boşluk ve sistem kimliği gerekli");
        Literal(false);
      }
      Space();
    }
    if (At < T.size() && T[At] == '[') {
      ++At;
      InternalSubset();
      Space();
    }
    if (At != T.size()) Fail(At, "beklenmeyen metin var");
  }

 private:
  std::string_view T;
  std::size_t At = 0;

  [[noreturn]] static void Fail(std::size_t Where, const char* Why) { throw TFailure{{Where, Why}}; }

  bool StartsWith(std::string_view What) const { return T.substr(At, What.size()) == What; }

  bool Space() {
    const std::size_t start = At;
    while (At < T.size() && IsSpace(T[At])) ++At;
    return At > start;
  }

  std::string_view Token() {
    const std::size_t start = At;
    while (At < T.size() && !EndsToken(T[At])) ++At;
    return T.substr(start, At - start);
  }

  void Literal(bool PublicId) {
    if (At >= T.size() || (T[At] != '"' && T[At] != '\'')) Fail(At, "tırnak içinde bir kimlik gerekli");
    const std::size_t end = T.find(T[At], At + 1);
    if (end == std::string_view::npos) Fail(At, "tırnak kapanmıyor");
    if (PublicId)
      for (std::size_t i = At + 1; i < end; ++i)
        if (!IsPubidChar(T[i])) Fail(i, "PUBLIC kimliğinde izin verilmeyen bir karakter var");
    At = end + 1;
  }

  void InternalSubset() {
    for (;;) {
      Space();
      if (At >= T.size()) Fail(At, "iç alt küme \"]\" ile kapanmıyor");
      const std::size_t start = At;
      if (T[At] == ']') {
        ++At;
        return;
      }
      if (StartsWith("<!--")) {
        const std::size_t end = T.find("-->", At + 4);
        if (end == std::string_view::npos) Fail(start, "yorum kapanmıyor");
        const std::string_view comment = T.substr(At + 4, end - At - 4);
        if (comment.find("--") != std::string_view::npos || (!comment.empty() && comment.back() == '-'))
          Fail(start, "yorumun içinde \"--\" var");
        At = end + 3;
      } else if (StartsWith("<?")) {
        At += 2;
        const std::string_view target = Token();
        if (!IsNcName(target) || (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
                                  (target[2] | 0x20) == 'l'))
          Fail(start, "işleme yönergesinin adı geçersiz");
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

  void MarkupDeclaration() {
    const std::size_t start = At;
    At += 2;
    const std::string_view keyword = Token();
    if (keyword != "ELEMENT" && keyword != "ATTLIST" && keyword != "ENTITY" && keyword != "NOTATION")
      Fail(start, "bilinmeyen bildirim (ELEMENT, ATTLIST, ENTITY veya NOTATION olmalı)");
    if (!Space()) Fail(At, "bildirimin adından önce boşluk gerekli");
    if (keyword == "ENTITY" && At < T.size() && T[At] == '%') {
      ++At;
      if (!Space()) Fail(At, "bildirimin adından önce boşluk gerekli");
    }
    if (!IsXmlName(Token())) Fail(start, "bildirimin adı geçersiz");
    for (;;) {
      if (Space()) continue;
      if (At >= T.size()) Fail(start, "bildirim \">\" ile kapanmıyor");
      const char ch = T[At];
      if (ch == '>') {
        ++At;
        return;
      }
      if (ch == '"' || ch == '\'') {
        Literal(false);
      } else if (ch == '#') {
        ++At;
        if (!IsXmlName(Token())) Fail(At, "bildirimde \"#\" bir ad başlatmıyor");
      } else if (std::strchr("()|,?*+", ch)) {
        ++At;
      } else if (!IsNmtoken(Token())) {
        Fail(At, "bildirimde beklenmeyen bir karakter var");
      }
    }
  }
};

}  // namespace

std::optional<TDoctypeFault> DoctypeFault(std::string_view Text) {
  try {
    TScanner(Text).Run();
  } catch (const TFailure& failure) {
    return failure.Fault;
  }
  return std::nullopt;
}

}  // namespace lumar::formats
