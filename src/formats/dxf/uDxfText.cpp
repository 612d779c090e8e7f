/*
 * Splits the text of an ASCII DXF file into pairs of a code line and a value line, then gathers
 * the pairs of the ENTITIES section into entities. ReadDxfGroups comes first and keeps byte
 * offsets into the text beside each trimmed value. EntitySpans works on that list alone and
 * returns index ranges into it, so the ranges hold only while the list stays unchanged.
 */
#include "formats/dxf/uDxfText.h"

#include <algorithm>
#include <charconv>

#include "formats/dxf/uDxfRead.h"

namespace lumar::formats {
namespace {

std::string Trimmed(const std::string& Text, std::size_t From, std::size_t To) {
  while (From < To && (Text[From] == ' ' || Text[From] == '\t' || Text[From] == '\r')) ++From;
  while (To > From && (Text[To - 1] == ' ' || Text[To - 1] == '\t' || Text[To - 1] == '\r')) --To;
  return Text.substr(From, To - From);
}

}  // namespace

std::vector<TDxfGroup> ReadDxfGroups(const std::string& Text) {
  std::vector<TDxfGroup> groups;
  groups.reserve(static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n')) / 2 + 1);
  std::size_t at = 0;
  std::size_t line = 1;
  while (at < Text.size()) {
    const std::size_t code_end = std::min(Text.find('\n', at), Text.size());
    const std::string code = Trimmed(Text, at, code_end);
    if (code.empty() && code_end >= Text.size()) break;  // trailing blank line
    TDxfGroup group;
    group.Begin = at;
    const auto parsed = std::from_chars(code.data(), code.data() + code.size(), group.Code);
    // The number must fill the whole trimmed line, so "10a" is refused, as is a code too large for
    // an int. A blank code line with more text after it fails here too.
    if (code.empty() || parsed.ec != std::errc() || parsed.ptr != code.data() + code.size())
      throw EDxfError("DXF dosyası bozuk: satır " + std::to_string(line) + " bir grup kodu değil.");
    if (code_end + 1 >= Text.size()) throw EDxfError("DXF dosyası eksik: son grubun değeri yok.");
    const std::size_t value_end = std::min(Text.find('\n', code_end + 1), Text.size());
    group.Value = Trimmed(Text, code_end + 1, value_end);
    group.ValueBegin = code_end + 1;
    // For "0\r\nLINE\r\n" the value line starts at 3 and its line feed is at 8, so ValueEnd is 7
    // and End is 9. Spaces that Value drops stay inside this range.
    group.ValueEnd = value_end > group.ValueBegin && Text[value_end - 1] == '\r' ? value_end - 1 : value_end;
    group.End = std::min(value_end + 1, Text.size());
    groups.push_back(std::move(group));
    at = value_end + 1;
    line += 2;
  }
  return groups;
}

std::vector<TDxfEntitySpan> EntitySpans(const std::vector<TDxfGroup>& Groups) {
  std::vector<TDxfEntitySpan> spans;
  bool in_entities = false;
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    const TDxfGroup& g = Groups[i];
    if (g.Code != 0) continue;
    if (g.Value == "SECTION") {
      in_entities = i + 1 < Groups.size() && Groups[i + 1].Code == 2 && Groups[i + 1].Value == "ENTITIES";
      continue;
    }
    // An End of 0 marks the last span as still open, which no finished span can have because its
    // End lies past First. Each code 0 group closes it here, and a vertex or attribute that
    // belongs to it opens it again below.
    if (!spans.empty() && spans.back().End == 0) spans.back().End = i;
    if (!in_entities || g.Value == "ENDSEC" || g.Value == "EOF") {
      in_entities = in_entities && g.Value != "ENDSEC";
      continue;
    }
    // A polyline's vertices and an insert's attributes, each list ended by SEQEND, belong to
    // it; found anywhere else they are entities of their own.
    const std::string before = spans.empty() ? "" : spans.back().Type;
    const bool vertex = g.Value == "VERTEX" || g.Value == "SEQEND";
    const bool attribute = g.Value == "ATTRIB" || g.Value == "SEQEND";
    if ((vertex && before == "POLYLINE") || (attribute && before == "INSERT")) {
      spans.back().End = 0;  // still the entity before
      continue;
    }
    spans.push_back({g.Value, i, 0});
  }
  if (!spans.empty() && spans.back().End == 0) spans.back().End = Groups.size();
  return spans;
}

}  // namespace lumar::formats
