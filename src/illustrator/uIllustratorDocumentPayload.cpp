/*
 * Serialises a JSON value, a single string or a single double into ASCII text for insertion in a
 * script. The three public functions share helpers that append to one output string, so a number
 * or string is written the same way alone or inside a payload. The payload writer walks the value
 * recursively; a failure throws out of the walk and the partial text is lost with it.
 */
#include "illustrator/uIllustratorDocumentPayload.h"

#include <charconv>
#include <cmath>

#include "geometry/uNestTypes.h"
#include "illustrator/uScriptText.h"

namespace lumar {
namespace {

void AppendString(std::string& Out, const std::string& Text) {
  AppendAsciiLiteral(Out, Text, {.EscapeSlash = true, .EscapeDelete = false});
}

// Writes at most 15 significant digits without trailing zeros, so 0.1 + 0.2 comes out as 0.3. The
// check comes first because to_chars would write a NaN or an infinity as a word. The longest
// results, such as -1.23456789012345e-308, have 22 characters and fit the buffer.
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
    // Kept apart from the signed case so that values above the int64_t maximum, up to
    // 18446744073709551615, keep their digits.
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
    // Binary values have no text form here and leave the switch for the throw below.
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
    // The loop above sees only the members' values, so each key is counted as a flat 16
    // characters.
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
