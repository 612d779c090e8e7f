#pragma once

// The text the program puts into scripts it sends to Illustrator. Requests are inserted as
// program text, not parsed, so every string is written with a fixed escaping that leaves
// nothing but printable ASCII: no quote, line break or separator of the request can end a
// string literal early and become code.

#include <string>

#include <nlohmann/json.hpp>

namespace lumar {

// Compact JSON of Value (no whitespace; object members in their stored order). Strings:
// '"', '\' and '/' behind a reverse solidus; backspace, tab, line feed, form feed and
// carriage return as \b \t \n \f \r; every other UTF-16 code unit outside U+0020..U+007F as
// \uXXXX with upper-case hex (characters beyond the BMP as their surrogate pair, a lone
// surrogate of WTF-8 text (uScriptText.h) as itself, malformed UTF-8 as U+FFFD). Integers in
// plain decimal; doubles as ScriptNumber writes them. Raises EGeometryError for a non-finite
// double.
std::string WritePayload(const nlohmann::ordered_json& Value);

// A string literal of Text with the escaping above, quotes included.
std::string ScriptString(const std::string& Text);

// A double for a script: up to 15 significant digits, a point as decimal separator whatever
// the user's locale, exponent form only where the number needs it. Raises EGeometryError
// for NaN and infinities.
std::string ScriptNumber(double Value);

}  // namespace lumar
