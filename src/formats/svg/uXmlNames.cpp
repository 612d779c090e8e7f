/*
 * Classifies single code points by range tables and builds the name tests on them: IsXmlName
 * decodes UTF-8 and applies the tables, IsNcName adds the ban on colons, and IsQualifiedName and
 * IsPiTarget rest on IsNcName. Nothing here keeps state.
 */
#include "formats/svg/uXmlNames.h"

#include "illustrator/uScriptText.h"

namespace lumar::formats {

bool IsXmlChar(char32_t Code) {
  // The gap from 0xD800 to 0xDFFF shuts out surrogates.
  return Code == 0x9 || Code == 0xA || Code == 0xD || (Code >= 0x20 && Code <= 0xD7FF) ||
         (Code >= 0xE000 && Code <= 0xFFFD) || (Code >= 0x10000 && Code <= 0x10FFFF);
}

bool IsNameStart(char32_t C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == ':' || (C >= 0xC0 && C <= 0xD6) ||
         (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) || (C >= 0x370 && C <= 0x37D) ||
         (C >= 0x37F && C <= 0x1FFF) || (C >= 0x200C && C <= 0x200D) || (C >= 0x2070 && C <= 0x218F) ||
         (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) || (C >= 0xF900 && C <= 0xFDCF) ||
         (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF);
}

bool IsNameChar(char32_t C) {
  return IsNameStart(C) || C == '-' || C == '.' || (C >= '0' && C <= '9') || C == 0xB7 ||
         (C >= 0x300 && C <= 0x36F) || (C >= 0x203F && C <= 0x2040);
}

bool IsXmlName(std::string_view Name) {
  if (Name.empty()) return false;
  for (std::size_t i = 0; i < Name.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeWtf8(Name, i, code);
    // Length 0 means undecodable bytes. Position decides the table: "a1" is a name, "1a" is not.
    if (length == 0 || !(i == 0 ? IsNameStart(code) : IsNameChar(code))) return false;
    i += length;
  }
  return true;
}

bool IsNcName(std::string_view Name) { return IsXmlName(Name) && Name.find(':') == std::string_view::npos; }

bool IsQualifiedName(std::string_view Name) {
  const std::size_t colon = Name.find(':');
  // Splits at the first colon, so "a:b:c" fails on "b:c", and ":a" on its empty prefix.
  return colon == std::string_view::npos ? IsNcName(Name)
                                         : IsNcName(Name.substr(0, colon)) && IsNcName(Name.substr(colon + 1));
}

bool IsPiTarget(std::string_view Name) {
  // Setting bit 0x20 lowers ASCII capitals: 'X' (0x58) becomes 'x' (0x78).
  const bool xml = Name.size() == 3 && (Name[0] | 0x20) == 'x' && (Name[1] | 0x20) == 'm' && (Name[2] | 0x20) == 'l';
  return IsNcName(Name) && !xml;
}

}  // namespace lumar::formats
