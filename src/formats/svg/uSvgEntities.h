#pragma once

// The internal entities of an SVG file's DOCTYPE, expanded before the XML reader sees the
// text. Illustrator's SVG export declares its namespaces so:
//   <!DOCTYPE svg … [ <!ENTITY ns_svg "http://www.w3.org/2000/svg"> … ]>
//   <svg xmlns="&ns_svg;" …>
// and the XML reader (pugixml) leaves such references as they are.
//
// Expanded: plain internal general entities, whose value is a quoted literal without "&", "%"
// or "<" (so no reference to another entity, character reference or markup). Refused, with
// ESvgError in Turkish naming the line: parameter entities (<!ENTITY % …> and %name;
// references), external entities (SYSTEM, PUBLIC), values with "&", "%" or "<" (nested
// entities, the "billion laughs"), malformed declarations, and an expanded text over MaxBytes.
// References are replaced in attribute values and text, not inside comments, CDATA sections
// and processing instructions; the predefined entities (&amp; &lt; …), character references
// and references to undeclared names are left to the XML reader. The first declaration of a
// name counts, as in XML; declarations of the predefined names are left alone.
//
// Expanded values keep the XML rules and the file's line numbers: in an attribute value the
// white space of a value is a space and its quotes are written &quot; / &apos;; in text its
// line breaks are written &#10;. The DOCTYPE itself stays as it is.

#include <cstddef>
#include <string>

namespace lumar::formats {

// Expands the entities of Text's DOCTYPE (UTF-8) in place. Returns whether Text has a DOCTYPE
// before its root element that declares entities; Text is unchanged otherwise.
bool ExpandSvgEntities(std::string& Text, std::size_t MaxBytes);

}  // namespace lumar::formats
