#pragma once

// The syntax of a DOCTYPE declaration, which the XML reader (pugixml) takes without looking
// at it: the root's name, an external id (SYSTEM and a literal, or PUBLIC, a public id and a
// literal) and an internal subset of markup declarations, parameter entity references,
// processing instructions, comments and white space; the markup declarations (ELEMENT with
// its content model, ATTLIST with its types and defaults, ENTITY, NOTATION) by XML 1.0's
// grammar. Content models nested deeper than 64 groups are refused.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumar::formats {

struct TDoctypeFault {
  std::size_t At = 0;  // in the text given
  std::string Why;     // Turkish, to follow "DOCTYPE bozuk: "
};

// Text: what follows "<!DOCTYPE" and its white space, up to the closing ">" (not included).
std::optional<TDoctypeFault> DoctypeFault(std::string_view Text);

}  // namespace lumar::formats
