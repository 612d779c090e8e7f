#pragma once

// An ASCII DXF file as its sequence of group code / value pairs, and where the model-space
// entities of its ENTITIES section lie in it. The reader numbers entities by this list, and
// writing a result copies entities from it.

#include <cstddef>
#include <string>
#include <vector>

namespace lumar::formats {

struct TDxfGroup {
  int Code = 0;
  std::string Value;       // without surrounding spaces and line ends
  std::size_t Begin = 0;   // where the group's code line starts in the text
  std::size_t End = 0;     // just after the value line's end (its line feed, when it has one)
  std::size_t ValueBegin = 0;  // the value line, without its line end
  std::size_t ValueEnd = 0;
};

// One entity of the ENTITIES section: its groups [First, End), with the VERTEX, ATTRIB and
// SEQEND entities that belong to it (a POLYLINE's, an INSERT's); elsewhere they are entities.
struct TDxfEntitySpan {
  std::string Type;
  std::size_t First = 0;
  std::size_t End = 0;
};

// Raises EDxfError when a group code is not a number or the last value is missing.
std::vector<TDxfGroup> ReadDxfGroups(const std::string& Text);

std::vector<TDxfEntitySpan> EntitySpans(const std::vector<TDxfGroup>& Groups);

}  // namespace lumar::formats
