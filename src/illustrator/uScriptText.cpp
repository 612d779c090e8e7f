/*
 * Converts strings between WTF-8 and the ASCII escapes used with the script engine, and reads the
 * engine's JSON replies. DecodeWtf8 is the shared decoder: the literal writer, the UTF-8 check and
 * the display conversion step through text with it, and each decides for itself what becomes of a
 * surrogate or a malformed byte. The JSON reader works the other way, turning escapes into code
 * points that AppendWtf8 encodes. Its methods share one read position, and a syntax error ends the
 * parse with one fixed exception.
 */
#include "illustrator/uScriptText.h"

#include <charconv>
#include <cstdint>

#include "geometry/uExceptions.h"

namespace lumar {

namespace {

constexpr char kInvalidReply[] = "Illustrator geçersiz veri döndürdü.";
// The outermost value has depth 0 and depth 1000 is refused, which bounds the recursion of Value
// and so its use of the stack.
constexpr int kMaxDepth = 1000;  // levels of nesting

// A recursive-descent reader over the whole text; numbers as nlohmann's own reader types
// them (unsigned, signed or floating point), strings decoded to WTF-8.
class TJsonReader {
 public:
  explicit TJsonReader(std::string_view Text) : FText(Text) {}

  // The text must hold exactly one value: "1 2" fails at the 2, while white space after the value
  // is skipped.
  nlohmann::json Document() {
    nlohmann::json value = Value(0);
    SkipSpace();
    if (FAt != FText.size()) Fail();
    return value;
  }

 private:
  [[noreturn]] static void Fail() { throw Exception(kInvalidReply); }

  void SkipSpace() {
    while (FAt < FText.size()) {
      const char c = FText[FAt];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++FAt;
    }
  }

  // White space is consumed even when the character does not match, so a failed Take still leaves
  // the position on the next token.
  bool Take(char Expected) {
    SkipSpace();
    if (FAt < FText.size() && FText[FAt] == Expected) {
      ++FAt;
      return true;
    }
    return false;
  }

  void Word(std::string_view Expected) {
    if (FText.substr(FAt, Expected.size()) != Expected) Fail();
    FAt += Expected.size();
  }

  nlohmann::json Value(int Depth) {
    if (Depth >= kMaxDepth) Fail();
    SkipSpace();
    if (FAt >= FText.size()) Fail();
    switch (FText[FAt]) {
      case '{': {
        ++FAt;
        nlohmann::json object = nlohmann::json::object();
        if (Take('}')) return object;
        // A comma commits the loop to another member, so a trailing comma fails when String meets
        // the closing brace.
        do {
          SkipSpace();
          std::string key = String();
          if (!Take(':')) Fail();
          // A repeated key overwrites the earlier member, so the last one wins.
          object[std::move(key)] = Value(Depth + 1);
        } while (Take(','));
        if (!Take('}')) Fail();
        return object;
      }
      case '[': {
        ++FAt;
        nlohmann::json array = nlohmann::json::array();
        if (Take(']')) return array;
        do {
          array.push_back(Value(Depth + 1));
        } while (Take(','));
        if (!Take(']')) Fail();
        return array;
      }
      case '"':
        return String();
      case 't':
        Word("true");
        return true;
      case 'f':
        Word("false");
        return false;
      case 'n':
        Word("null");
        return nullptr;
      default:
        return Number();
    }
  }

  unsigned Hex4() {
    if (FAt + 4 > FText.size()) Fail();
    unsigned unit = 0;
    // from_chars stops at the first character that is no hex digit, so the end must be checked
    // too: "12G4" would otherwise pass as 0x12.
    const auto [end, error] = std::from_chars(FText.data() + FAt, FText.data() + FAt + 4, unit, 16);
    if (error != std::errc() || end != FText.data() + FAt + 4) Fail();
    FAt += 4;
    return unit;
  }

  // Starts on the opening quote and leaves the position just after the closing one. Bytes outside
  // escapes are copied without being decoded.
  std::string String() {
    if (FAt >= FText.size() || FText[FAt] != '"') Fail();
    ++FAt;
    std::string out;
    for (;;) {
      // Copy the run up to the next quote or escape in one go.
      std::size_t run = FAt;
      while (run < FText.size() && FText[run] != '"' && FText[run] != '\\') {
        // Raw control characters are refused, as JSON demands. Without the cast, bytes from 0x80
        // up would be negative where char is signed and would be refused as well.
        if (static_cast<unsigned char>(FText[run]) < 0x20) Fail();
        ++run;
      }
      out.append(FText, FAt, run - FAt);
      FAt = run;
      if (FAt >= FText.size()) Fail();
      if (FText[FAt++] == '"') return out;
      if (FAt >= FText.size()) Fail();
      const char escape = FText[FAt++];
      switch (escape) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t code = Hex4();
          // A high surrogate followed by the escape of a low one is one character.
          if (code >= 0xD800 && code <= 0xDBFF && FText.substr(FAt, 2) == "\\u") {
            const std::size_t mark = FAt;
            FAt += 2;
            const unsigned low = Hex4();
            // The pair D83D, DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If the second
            // unit is no low surrogate, the position returns to its backslash, so that it is read
            // as an escape of its own and the high surrogate stays alone.
            if (low >= 0xDC00 && low <= 0xDFFF)
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            else
              FAt = mark;
          }
          AppendWtf8(out, code);
          break;
        }
        default:
          Fail();
      }
    }
  }

  nlohmann::json Number() {
    const std::size_t start = FAt;
    bool integral = true;
    if (FAt < FText.size() && FText[FAt] == '-') ++FAt;
    const std::size_t digits = FAt;
    // Collects every character a number may contain without checking their order; from_chars must
    // then consume all of them, so "1-2" is refused.
    while (FAt < FText.size()) {
      const char c = FText[FAt];
      if (c >= '0' && c <= '9') {
        ++FAt;
      } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
        integral = false;
        ++FAt;
      } else {
        break;
      }
    }
    if (FAt == digits || FText[digits] < '0' || FText[digits] > '9') Fail();
    // JSON allows no leading zeros: "01" fails, while "0" and "0.5" pass.
    if (FText[digits] == '0' && FAt > digits + 1 && FText[digits + 1] >= '0' && FText[digits + 1] <= '9') Fail();
    const char* first = FText.data() + start;
    const char* last = FText.data() + FAt;
    if (integral) {
      if (FText[start] == '-') {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last) return value;
      } else {
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last) return value;
      }
    }
    // Also reached by integers too large for 64 bits: 18446744073709551616 becomes a double
    // instead of an error.
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) Fail();
    return value;
  }

  std::string_view FText;
  std::size_t FAt = 0;
};

}  // namespace

// At must be less than Text.size(). Code may have been overwritten even when the result is 0, so
// callers must test the length first. Leads C0 and C1 are left out because they could only begin
// overlong forms.
std::size_t DecodeWtf8(std::string_view Text, std::size_t At, char32_t& Code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
  const unsigned char lead = byte(At);
  std::size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    Code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, Code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, Code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, Code = lead & 0x07;
  } else {
    return 0;
  }
  if (At + length > Text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(At + i);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: ED A0 BD gives 0xD, then 0x360, then the surrogate
    // 0xD83D, which is accepted here.
    Code = (Code << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms, such as E0 80 80 for zero; the upper limit catches F4 90
  // 80 80, which would be 0x110000.
  if (Code < minimum || Code > 0x10FFFF) return 0;
  return length;
}

void AppendUnicodeEscape(std::string& Out, char32_t Code, bool LowerCase) {
  const char* digits = LowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  auto unit = [&](unsigned Unit) {
    const char escape[6] = {'\\', 'u', digits[(Unit >> 12) & 0xF], digits[(Unit >> 8) & 0xF],
                            digits[(Unit >> 4) & 0xF], digits[Unit & 0xF]};
    Out.append(escape, sizeof escape);
  };
  if (Code > 0xFFFF) {
    // The 20 bits left after the subtraction are split in halves: 0x1F600 leaves 0xF600, giving
    // 0x3D and 0x200 and so the units D83D and DE00.
    const char32_t v = Code - 0x10000;
    unit(0xD800 + static_cast<unsigned>(v >> 10));
    unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
  } else {
    unit(static_cast<unsigned>(Code));
  }
}

void AppendAsciiLiteral(std::string& Out, std::string_view Text, const TAsciiLiteralStyle& Style) {
  Out += Style.Quote;
  const std::size_t n = Text.size();
  std::size_t i = 0;
  while (i < n) {
    // Copy the longest run that needs no escape in one go.
    std::size_t run = i;
    while (run < n) {
      const unsigned char c = static_cast<unsigned char>(Text[run]);
      if (c < 0x20 || c > 0x7F || (c == 0x7F && Style.EscapeDelete) || c == static_cast<unsigned char>(Style.Quote) || c == '\\' ||
          (c == '/' && Style.EscapeSlash))
        break;
      ++run;
    }
    Out.append(Text, i, run - i);
    i = run;
    if (i >= n) break;
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c >= 0x20 && c < 0x7F) {  // the quote, the backslash or the slash
      Out += '\\';
      Out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (Style.ShortControlEscapes) {
      const char* short_escape = nullptr;
      switch (c) {
        case '\b': short_escape = "\\b"; break;
        case '\t': short_escape = "\\t"; break;
        case '\n': short_escape = "\\n"; break;
        case '\f': short_escape = "\\f"; break;
        case '\r': short_escape = "\\r"; break;
        default: break;
      }
      if (short_escape) {
        Out += short_escape;
        ++i;
        continue;
      }
    }
    char32_t code = 0;
    const std::size_t length = DecodeWtf8(Text, i, code);
    AppendUnicodeEscape(Out, length ? code : 0xFFFD, Style.LowerCaseHex);
    // A malformed sequence advances by a single byte, so the loop always moves on and each bad
    // byte gets its own replacement: a truncated E2 82 yields two.
    i += length ? length : 1;
  }
  Out += Style.Quote;
}

// Surrogates are not refused: they take the three-byte branch, which is how the reader keeps
// unpaired ones. Code must not exceed 0x10FFFF.
void AppendWtf8(std::string& Out, char32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

nlohmann::json ParseScriptJson(std::string_view Text) { return TJsonReader(Text).Document(); }

std::string DisplayText(std::string_view Text) {
  if (IsValidUtf8(Text)) return std::string(Text);
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeWtf8(Text, i, code);
    // A lone surrogate decodes successfully, so it needs its own test; its three bytes become one
    // U+FFFD, whereas malformed input is replaced byte by byte.
    if (length == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
      out += "\xEF\xBF\xBD";
      i += length == 0 ? 1 : length;
    } else {
      out.append(Text, i, length);
      i += length;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view Text) {
  for (std::size_t i = 0; i < Text.size();) {
    if (static_cast<unsigned char>(Text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = DecodeWtf8(Text, i, code);
    // DecodeWtf8 accepts surrogates, which strict UTF-8 forbids, so they are refused here. Empty
    // text counts as valid.
    if (length == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace lumar
