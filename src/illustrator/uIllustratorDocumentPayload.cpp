#include "illustrator/uIllustratorDocumentPayload.h"

#include <charconv>
#include <cmath>

#include "geometry/uNestTypes.h"

namespace lumar {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendUnit(std::string& Out, unsigned Unit) {
  char escape[6] = {'\\', 'u', kHexDigits[(Unit >> 12) & 0xF], kHexDigits[(Unit >> 8) & 0xF],
                    kHexDigits[(Unit >> 4) & 0xF], kHexDigits[Unit & 0xF]};
  Out.append(escape, sizeof escape);
}

void AppendCodePoint(std::string& Out, char32_t Code) {
  if (Code > 0xFFFF) {
    const char32_t v = Code - 0x10000;
    AppendUnit(Out, 0xD800 + static_cast<unsigned>(v >> 10));
    AppendUnit(Out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
  } else {
    AppendUnit(Out, static_cast<unsigned>(Code));
  }
}

// Decodes one UTF-8 sequence at Text[At]; returns its length, or 0 when it is malformed
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t DecodeUtf8(const std::string& Text, std::size_t At, char32_t& Code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
  const unsigned char lead = byte(At);
  std::size_t length;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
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
    Code = (Code << 6) | (next & 0x3F);
  }
  if (Code < minimum || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return length;
}

void AppendString(std::string& Out, const std::string& Text) {
  Out.push_back('"');
  std::size_t i = 0;
  const std::size_t n = Text.size();
  while (i < n) {
    // Copy the longest run that needs no escape in one go.
    std::size_t run = i;
    while (run < n) {
      const unsigned char c = static_cast<unsigned char>(Text[run]);
      if (c < 0x20 || c > 0x7F || c == '"' || c == '\\' || c == '/') break;
      ++run;
    }
    Out.append(Text, i, run - i);
    i = run;
    if (i >= n) break;
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    switch (c) {
      case '"': Out.append("\\\""); ++i; continue;
      case '\\': Out.append("\\\\"); ++i; continue;
      case '/': Out.append("\\/"); ++i; continue;
      case '\b': Out.append("\\b"); ++i; continue;
      case '\t': Out.append("\\t"); ++i; continue;
      case '\n': Out.append("\\n"); ++i; continue;
      case '\f': Out.append("\\f"); ++i; continue;
      case '\r': Out.append("\\r"); ++i; continue;
      default: break;
    }
    if (c < 0x20) {
      AppendUnit(Out, c);
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(Text, i, code);
    if (length == 0) {
      AppendUnit(Out, 0xFFFD);
      ++i;
    } else {
      AppendCodePoint(Out, code);
      i += length;
    }
  }
  Out.push_back('"');
}

void AppendNumber(std::string& Out, double Value) {
  RequireFinite(Value, "Betiğe yazılan sayı");
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 15);
  Out.append(buffer, result.ptr);
}

void AppendValue(std::string& Out, const nlohmann::ordered_json& Value) {
  using value_t = nlohmann::ordered_json::value_t;
  switch (Value.type()) {
    case value_t::null:
    case value_t::discarded:
      Out.append("null");
      return;
    case value_t::boolean:
      Out.append(Value.get<bool>() ? "true" : "false");
      return;
    case value_t::number_integer: {
      char buffer[24];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value.get<std::int64_t>());
      Out.append(buffer, result.ptr);
      return;
    }
    case value_t::number_unsigned: {
      char buffer[24];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value.get<std::uint64_t>());
      Out.append(buffer, result.ptr);
      return;
    }
    case value_t::number_float:
      AppendNumber(Out, Value.get<double>());
      return;
    case value_t::string:
      AppendString(Out, Value.get_ref<const std::string&>());
      return;
    case value_t::array: {
      Out.push_back('[');
      bool first = true;
      for (const auto& element : Value) {
        if (!first) Out.push_back(',');
        first = false;
        AppendValue(Out, element);
      }
      Out.push_back(']');
      return;
    }
    case value_t::object: {
      Out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : Value.items()) {
        if (!first) Out.push_back(',');
        first = false;
        AppendString(Out, key);
        Out.push_back(':');
        AppendValue(Out, member);
      }
      Out.push_back('}');
      return;
    }
    case value_t::binary:
      break;
  }
  throw Exception("Betiğe yazılamayan bir değer.");
}

// Upper bound of the escaped length, so that the output is allocated once.
std::size_t EstimateSize(const nlohmann::ordered_json& Value) {
  if (Value.is_string()) return Value.get_ref<const std::string&>().size() * 6 / 5 + 2;
  if (Value.is_array() || Value.is_object()) {
    std::size_t total = 2;
    for (const auto& element : Value) total += EstimateSize(element) + 1;
    if (Value.is_object()) total += Value.size() * 16;
    return total;
  }
  return 24;
}

}  // namespace

std::string WritePayload(const nlohmann::ordered_json& Value) {
  std::string out;
  out.reserve(EstimateSize(Value));
  AppendValue(out, Value);
  return out;
}

std::string ScriptString(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() + 2);
  AppendString(out, Text);
  return out;
}

std::string ScriptNumber(double Value) {
  std::string out;
  AppendNumber(out, Value);
  return out;
}

}  // namespace lumar
