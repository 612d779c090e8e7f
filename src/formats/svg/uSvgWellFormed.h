#pragma once

// The rules of XML 1.0 and of Namespaces in XML that the XML reader (pugixml) does not check,
// checked on an SVG file's text once the reader has parsed it. A file that breaks one does not
// open in browsers or Inkscape, so writing a layout back into it would give a file nobody
// opens. Checked:
// - characters: only XML's (no control characters other than tab and line ends, no U+FFFE,
//   U+FFFF), also through character references;
// - references: "&" starts a character reference or one of the five predefined entities
//   (the DOCTYPE's own are expanded before: uSvgEntities.h); an undeclared entity has no value
//   anyone can read;
// - attribute values without "<", text without "]]>", comments without "--";
// - names of XML's name characters: elements and attributes a name or a prefix and a name
//   joined by one colon, processing instructions and entity references without a colon
//   (uXmlNames.h), a processing instruction not named "xml" in any case;
// - each attribute once per element, also as namespace and local name;
// - every prefix bound (xml excepted); xmlns:p="" , a prefix bound to the xml or xmlns
//   namespace and a declared xmlns or xml prefix (other than xml's own namespace) refused
//   (namespace names themselves are not checked as URIs, as expat does not);
// - the prolog and end: the XML declaration only at the very start, with version first,
//   then encoding (a name) and standalone (yes or no); one DOCTYPE at most, before the root,
//   of sound syntax (uSvgDoctype.h); one root element and no text beside it.

#include <cstddef>
#include <string>

#include <pugixml.hpp>

namespace lumar::formats {

// Raises ESvgError "SVG dosyası okunamadı (satır N): …." for the first rule Text (UTF-8, as
// parsed) breaks, including the reader's own parse errors.
void CheckSvgWellFormed(const std::string& Text);

// The sentence for a parse of Text the XML reader refused.
std::string SvgParseFailure(const std::string& Text, const pugi::xml_parse_result& Result);

// The line (from 1) of the byte at Offset; 0 for a negative offset.
int SvgLineAt(const std::string& Text, std::ptrdiff_t Offset);

}  // namespace lumar::formats
