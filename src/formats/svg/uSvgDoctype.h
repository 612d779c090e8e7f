#pragma once

// The syntax of a DOCTYPE declaration, which the XML reader (pugixml) takes without looking
// at it: the root's name, an external id (SYSTEM and a literal, or PUBLIC, a public id and a
// literal) and an internal subset of markup declarations, parameter entity references,
// processing instructions, comments and white space. Markup declarations (ELEMENT, ATTLIST,
// ENTITY, NOTATION) are checked for their keyword, their name and the kinds of their tokens
// (names, literals, #keywords, the punctuation of content models), not for the whole of their
// grammar.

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
