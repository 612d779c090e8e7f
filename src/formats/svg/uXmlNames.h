#pragma once

// The characters and names of XML 1.0 (fifth edition) and of Namespaces in XML.

#include <string_view>

namespace lumar::formats {

// Char: what an XML document may hold at all.
bool IsXmlChar(char32_t Code);
bool IsNameStart(char32_t Code);
bool IsNameChar(char32_t Code);
// Name (UTF-8): a NameStartChar, then NameChars.
bool IsXmlName(std::string_view Name);
// NCName: a Name without a colon.
bool IsNcName(std::string_view Name);
// QName: an NCName, or a prefix and a local name (NCNames both) joined by a colon.
bool IsQualifiedName(std::string_view Name);
// PITarget: an NCName other than "xml" in any case (the XML declaration's own).
bool IsPiTarget(std::string_view Name);

}  // namespace lumar::formats
