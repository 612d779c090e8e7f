#pragma once

// The text that crosses between the program and a script engine (Illustrator's, reached
// through COM, or the simulated one). Script engines hold strings as UTF-16 code units, which
// may include unpaired surrogates (a name typed or pasted into Illustrator can hold one), and
// every conversion on the way (COM's BSTR, the engine's own string type) may replace them.
// So every text crosses as printable ASCII, other characters as \uXXXX escapes, and on this
// side a string is WTF-8: UTF-8 in which an unpaired surrogate is the three-byte sequence of
// its code unit (as an XML reader also writes "&#xD800;"). A paired surrogate is always the
// four-byte form of its character.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "geometry/uExceptions.h"

namespace lumar {

// Decodes one WTF-8 (or CESU-8) sequence at Text[At]: a character or a lone surrogate.
// Returns its length in bytes, or 0 when it is malformed (overlong forms and values beyond
// U+10FFFF included); Code receives the code point.
std::size_t DecodeWtf8(std::string_view Text, std::size_t At, char32_t& Code);

// Appends the \uXXXX escapes of Code: one for a code point of the BMP (a lone surrogate
// included), a surrogate pair beyond it. Hex digits upper case unless LowerCase.
void AppendUnicodeEscape(std::string& Out, char32_t Code, bool LowerCase = false);

// How a string literal is written in printable ASCII. Each writer keeps its own form because
// each reader was written against it byte for byte (the requests' escaping is fixed).
struct TAsciiLiteralStyle {
  char Quote = '"';
  bool ShortControlEscapes = true;  // \b \t \n \f \r instead of their \u escapes
  bool EscapeSlash = false;         // "/" as "\/"
  bool LowerCaseHex = false;        // in \u escapes
  bool EscapeDelete = true;         // DEL (U+007F) as its \u escape; JSON also allows it as it is
};

// Appends Text (WTF-8) as a quoted literal of printable ASCII: the quote and the backslash
// escaped, every other character outside U+0020..U+007E as its \u escapes (a lone surrogate as
// its own, a malformed byte as U+FFFD's).
void AppendAsciiLiteral(std::string& Out, std::string_view Text, const TAsciiLiteralStyle& Style);

// Appends Code in WTF-8.
void AppendWtf8(std::string& Out, char32_t Code);

// Parses JSON text (RFC 8259) into a value whose strings are WTF-8: \u escapes of unpaired
// surrogates are kept, which a strict JSON reader refuses. Raises Exception
// "Illustrator geçersiz veri döndürdü." for anything that is not JSON.
nlohmann::json ParseScriptJson(std::string_view Text);

// Text fit to show: valid UTF-8, each lone surrogate and malformed byte as U+FFFD.
std::string DisplayText(std::string_view Text);

// Whether Text is valid UTF-8 (no surrogates, no overlong forms).
bool IsValidUtf8(std::string_view Text);

}  // namespace lumar
