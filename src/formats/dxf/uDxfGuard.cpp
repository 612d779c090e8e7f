/*
 * Checks the groups of a DXF file against what dxflib can take and against the reader's own
 * limits, then feeds them to dxflib. TChecker walks the records in file order, remembers the
 * section and block they stand in, and raises EDxfError at the first one it refuses, named through
 * TNamer. ReadDxfWithDxflib writes the groups out as text again and adds counts that records leave
 * out. It does not compare the counts that are there, so CheckDxfGroups has to accept the groups
 * first.
 */
#include "formats/dxf/uDxfGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>

#include <dl_creationinterface.h>
#include <dl_dxf.h>

#include "formats/dxf/uDxfCurves.h"
#include "formats/dxf/uDxfNumbers.h"
#include "formats/dxf/uDxfRead.h"

namespace lumar::formats {
namespace {

// A run of groups dxflib reads as one object: from a group 0 or 9 (whose value names the
// object's type) to the next one.
struct TRecord {
  // Indexes into the group list: First is the group that starts the record, End is one past its
  // last.
  std::size_t First = 0;
  std::size_t End = 0;
};

bool StartsRecord(const TDxfGroup& Group) { return Group.Code == 0 || Group.Code == 9; }

std::vector<TRecord> Records(const std::vector<TDxfGroup>& Groups) {
  std::vector<TRecord> records;
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    if (!StartsRecord(Groups[i])) continue;
    if (!records.empty()) records.back().End = i;
    // The end of the list stands in as End until the next record corrects it. Groups before the
    // first start belong to no record.
    records.push_back({i, Groups.size()});
  }
  return records;
}

// A count dxflib sizes an array by, and the groups that fill the array.
struct TCounted {
  const char* Type;
  int CountCode;
  int ItemCode;
  const char* What;  // the items, for messages
};

// A SPLINE has three rules and so yields three counts. The item code is a group that occurs once
// per item, such as the X coordinate of a point.
constexpr TCounted kCounted[] = {
    {"LWPOLYLINE", 90, 10, "köşe"},  {"SPLINE", 72, 40, "düğüm"}, {"SPLINE", 73, 10, "kontrol noktası"},
    {"SPLINE", 74, 11, "uydurma noktası"}, {"LEADER", 76, 10, "köşe"},
};

// Where a record's count group stands (npos when it has none) and how many items it has.
struct TCount {
  const TCounted* Rule = nullptr;
  std::size_t CountAt = std::string::npos;
  std::size_t Counts = 0;  // count groups of this code
  std::size_t Items = 0;
  // Without a count group every item lands here, so the number means something only when Counts is
  // not 0.
  std::size_t ItemsBefore = 0;  // items before the (first) count group
};

std::vector<TCount> CountsOf(const std::vector<TDxfGroup>& Groups, const TRecord& Record) {
  std::vector<TCount> counts;
  const std::string& type = Groups[Record.First].Value;
  for (const TCounted& rule : kCounted) {
    if (type != rule.Type) continue;
    TCount count;
    count.Rule = &rule;
    for (std::size_t i = Record.First + 1; i < Record.End; ++i) {
      if (Groups[i].Code == rule.CountCode) {
        // The first count group fixes the position; later ones are just counted, for CheckCounts
        // to refuse.
        if (count.Counts++ == 0) count.CountAt = i;
      } else if (Groups[i].Code == rule.ItemCode) {
        ++count.Items;
        if (count.Counts == 0) ++count.ItemsBefore;
      }
    }
    counts.push_back(count);
  }
  return counts;
}

std::int64_t IntegerAt(const std::vector<TDxfGroup>& Groups, std::size_t Index) {
  // A value that cannot be read becomes -1, which no number of items equals.
  return ParseDxfInteger(Groups[Index].Value).value_or(-1);
}

// A value as messages show it: at most 40 characters.
std::string Shown(const std::string& Value) { return Value.size() <= 40 ? Value : Value.substr(0, 40) + "…"; }

std::string GroupAt(const std::vector<TDxfGroup>& Groups, std::size_t Index) {
  return "satır " + std::to_string(DxfValueLine(Index)) + " (grup " + std::to_string(Groups[Index].Code) + ") \"" +
         Shown(Groups[Index].Value) + "\"";
}

std::string HandleAndLayer(const std::string& Handle, const std::string& Layer) {
  return (Handle.empty() ? std::string() : "tanıtıcı " + Shown(Handle) + ", ") + "katman " + Shown(Layer);
}

// The handle (group 5) and layer (group 8) of the entity whose groups run from First to End.
struct TTags {
  std::string Handle;  // "" when it has none
  std::string Layer = "0";
};

TTags TagsOf(const std::vector<TDxfGroup>& Groups, std::size_t First, std::size_t End) {
  TTags tags;
  bool has_handle = false, has_layer = false;
  // Stops at the next record even within the span, so the tags of a polyline's vertices are not
  // taken for its own. The first group of a code wins.
  for (std::size_t i = First + 1; i < End && !StartsRecord(Groups[i]); ++i) {
    if (Groups[i].Code == 5 && !has_handle) tags.Handle = Groups[i].Value, has_handle = true;
    if (Groups[i].Code == 8 && !has_layer) tags.Layer = Groups[i].Value, has_layer = true;
  }
  return tags;
}

// Names records for messages: an entity of ENTITIES by its place, one of a block (Block, the
// block's name, not "") by the block.
class TNamer {
 public:
  explicit TNamer(const std::vector<TDxfGroup>& Groups) : FGroups(Groups), FSpans(EntitySpans(Groups)) {}

  const std::vector<TDxfEntitySpan>& Spans() const { return FSpans; }

  // Whether the record is an entity (of ENTITIES or of a block): one Name names.
  bool IsEntity(const TRecord& Record, const std::string& Block) const { return Span(Record) || !Block.empty(); }
  std::string Name(const TRecord& Record, const std::string& Block) const {
    if (const TDxfEntitySpan* span = Span(Record))
      return DxfEntityName(FGroups, FSpans, static_cast<std::size_t>(span - FSpans.data()));
    const TTags tags = TagsOf(FGroups, Record.First, Record.End);
    return DxfBlockEntityName(FGroups[Record.First].Value, Block, tags.Handle, tags.Layer);
  }

 private:
  const TDxfEntitySpan* Span(const TRecord& Record) const {
    // Finds the first span starting after the record; the one before it is the only one that can
    // hold it. With spans 10 to 20 and 20 to 35, record 22 gives the second. A record inside a
    // span, such as a VERTEX, is thus named as its whole entity. Needs the spans in file order.
    const auto after = std::upper_bound(FSpans.begin(), FSpans.end(), Record.First,
                                        [](std::size_t At, const TDxfEntitySpan& S) { return At < S.First; });
    if (after == FSpans.begin()) return nullptr;
    const TDxfEntitySpan& span = *(after - 1);
    return Record.First < span.End ? &span : nullptr;
  }

  const std::vector<TDxfGroup>& FGroups;
  std::vector<TDxfEntitySpan> FSpans;
};

class TChecker {
 public:
  explicit TChecker(const std::vector<TDxfGroup>& Groups) : FGroups(Groups), FNamer(Groups) {}

  void Check() {
    // Drawing programs stop at the first end-of-file marker: what follows it, a result layer
    // among it, would not be seen.
    for (std::size_t i = 0; i + 1 < FGroups.size(); ++i)
      if (FGroups[i].Code == 0 && FGroups[i].Value == "EOF")
        throw EDxfError("DXF dosyası bozuk: satır " + std::to_string(DxfValueLine(i)) +
                        " dosya sonu (EOF), ama ardından veri var.");
    // The index kMaxDxfItems is that of the first entity too many, and it exists because the size
    // is larger.
    if (FNamer.Spans().size() > kMaxDxfItems)
      RefuseDxfEntity(DxfEntityName(FGroups, FNamer.Spans(), kMaxDxfItems),
                      "çizimde en fazla " + std::to_string(kMaxDxfItems) + " öğe okunur");
    std::string section, block;
    // Runs on over all blocks without a reset, so the limit holds for their sum.
    std::size_t block_entities = 0;
    for (const TRecord& record : Records(FGroups)) {
      const TDxfGroup& head = FGroups[record.First];
      if (head.Code == 0 && head.Value == "SECTION") {
        // The name counts only directly after SECTION; otherwise it is empty and matches no
        // section.
        section = record.First + 1 < record.End && FGroups[record.First + 1].Code == 2 ? FGroups[record.First + 1].Value : "";
        block.clear();
      } else if (head.Code == 0 && head.Value == "BLOCK") {
        block = BlockName(record);
      } else if (head.Code == 0 && head.Value == "ENDBLK") {
        block.clear();
      } else if (head.Code == 0 && !block.empty() && section == "BLOCKS" && ++block_entities > kMaxDxfBlockEntities) {
        Refuse(record, block, "bloklarda en fazla " + std::to_string(kMaxDxfBlockEntities) + " öğe okunur");
      }
      // Header variables start records as well, so their lines and integers are checked like those
      // of entities.
      CheckLines(record, block);
      CheckIntegers(record, block);
      CheckCounts(record, block);
      CheckAngles(record, block);
    }
  }

 private:
  // A block without a name still has its entities named as a block's.
  std::string BlockName(const TRecord& Record) const {
    for (std::size_t i = Record.First + 1; i < Record.End; ++i)
      if (FGroups[i].Code == 2 && !FGroups[i].Value.empty()) return FGroups[i].Value;
    return std::string("adsız");
  }

  // Both ways out throw, so the checks can carry on as if the condition they refused were ruled
  // out.
  [[noreturn]] void Refuse(const TRecord& Record, const std::string& Block, const std::string& Why) const {
    if (FNamer.IsEntity(Record, Block)) RefuseDxfEntity(FNamer.Name(Record, Block), Why);
    throw EDxfError("DXF dosyası okunmuyor: " + Why + ".");
  }

  // dxflib reads lines into a buffer of DL_DXF_MAXLINE characters, its end included; a longer
  // one stops it for good.
  void CheckLines(const TRecord& Record, const std::string& Block) const {
    for (std::size_t i = Record.First; i < Record.End; ++i)
      if (FGroups[i].Value.size() >= DL_DXF_MAXLINE)
        Refuse(Record, Block, "satır " + std::to_string(DxfValueLine(i)) + " " + std::to_string(DL_DXF_MAXLINE - 1) +
                                  " karakterden uzun");
  }

  // dxflib reads every integer as an int; 160 to 169 hold 64-bit integers it does not read.
  void CheckIntegers(const TRecord& Record, const std::string& Block) const {
    for (std::size_t i = Record.First; i < Record.End; ++i) {
      const int code = FGroups[i].Code;
      if (DxfValueKind(code) != vkInteger || (code >= 160 && code <= 169)) continue;
      const std::int64_t value = IntegerAt(FGroups, i);
      // The value is parsed with 64 bits so that the range can be tested at all: 2147483647 passes
      // and 2147483648 is refused.
      if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        Refuse(Record, Block, GroupAt(FGroups, i) + " 32 bitlik bir tam sayı değil");
    }
  }

  // A count must occur at most once, stand before its items and equal their number, because an
  // array sized by it is filled by them. For example, a 90 with value 4 followed by five groups 10
  // is refused. A record without a count passes, since ReadDxfWithDxflib supplies one.
  void CheckCounts(const TRecord& Record, const std::string& Block) const {
    for (const TCount& count : CountsOf(FGroups, Record)) {
      const TCounted& rule = *count.Rule;
      const std::string code = "grup " + std::to_string(rule.CountCode);
      if (count.Counts > 1) Refuse(Record, Block, rule.What + std::string(" sayısı (") + code + ") birden çok kez verilmiş");
      if (count.Counts == 1 && count.ItemsBefore > 0)
        Refuse(Record, Block, rule.What + std::string(" sayısı (") + code + ") noktalardan sonra verilmiş");
      if (count.Counts == 1 && IntegerAt(FGroups, count.CountAt) != static_cast<std::int64_t>(count.Items))
        Refuse(Record, Block,
               rule.What + std::string(" sayısı ") + GroupAt(FGroups, count.CountAt) + " ama ardından " +
                   std::to_string(count.Items) + " " + rule.What + " geliyor");
      // Limits control and fit points; the knots (72) have no limit of their own here. The type is
      // compared as std::string because rule.Type is a plain character pointer.
      if (rule.Type == std::string("SPLINE") && rule.CountCode != 72) {
        const bool rational = rule.CountCode == 73 && Rational(Record);
        // A rational curve is held to fewer control points, as the segment limit is shared out at
        // kRationalSamplesPerSpan for each.
        const std::size_t limit = rational ? kMaxDxfSegments / kRationalSamplesPerSpan : kMaxDxfSplinePoints;
        if (count.Items > limit)
          Refuse(Record, Block,
                 std::to_string(count.Items) + " " + rule.What + " var; " + (rational ? "ağırlıklı " : "") +
                     "bir eğride en fazla " + std::to_string(limit) + " okunur");
      }
    }
  }

  // Whether a SPLINE's weights (group 41) differ, which makes it rational.
  bool Rational(const TRecord& Record) const {
    std::optional<double> first;
    for (std::size_t i = Record.First + 1; i < Record.End; ++i) {
      if (FGroups[i].Code != 41) continue;
      const double weight = DxfReal(FGroups, i);
      // Equal weights cancel out and leave an ordinary spline, so one differing pair settles it. A
      // spline without weights ends in false.
      if (first && weight != *first) return true;
      first = weight;
    }
    return false;
  }

  void CheckAngles(const TRecord& Record, const std::string& Block) const {
    const std::string& type = FGroups[Record.First].Value;
    const bool arc = type == "ARC", ellipse = type == "ELLIPSE";
    if (!arc && !ellipse) return;
    for (std::size_t i = Record.First + 1; i < Record.End; ++i) {
      const int code = FGroups[i].Code;
      // An ARC has its angles in groups 50 and 51, in degrees; an ELLIPSE has its parameters in 41
      // and 42, in radians.
      if (!(arc ? code == 50 || code == 51 : code == 41 || code == 42)) continue;
      // The limit is in degrees, so an ellipse parameter is converted first: 6.2832 becomes about
      // 360.
      const double degrees = std::fabs(DxfReal(FGroups, i)) * (arc ? 1 : 180 / std::numbers::pi);
      // Written as a negated comparison so that a value that is not a number is refused too.
      if (!(degrees <= kMaxDxfAngleDegrees))
        Refuse(Record, Block, GroupAt(FGroups, i) + " açısı çok büyük; en fazla ±" +
                                  std::to_string(static_cast<long long>(kMaxDxfAngleDegrees)) + " derece okunur");
    }
  }

  const std::vector<TDxfGroup>& FGroups;
  TNamer FNamer;
};

}  // namespace

std::string DxfEntityName(const std::vector<TDxfGroup>& Groups, const std::vector<TDxfEntitySpan>& Spans,
                          std::size_t Index) {
  // Index must be within Spans. Messages count from 1, so index 0 is shown as #1.
  const TDxfEntitySpan& span = Spans[Index];
  const TTags tags = TagsOf(Groups, span.First, span.End);
  return span.Type + " #" + std::to_string(Index + 1) + " (" + HandleAndLayer(tags.Handle, tags.Layer) + ")";
}

std::string DxfBlockEntityName(const std::string& Type, const std::string& Block, const std::string& Handle,
                               const std::string& Layer) {
  return Shown(Type) + " (blok " + Shown(Block) + ", " + HandleAndLayer(Handle, Layer) + ")";
}

void RefuseDxfEntity(const std::string& Name, const std::string& Why) {
  // Throws in every case, so callers need no return path after it.
  throw EDxfError("DXF öğesi " + Name + " okunmuyor: " + Why + ".");
}

void CheckDxfGroupCount(const std::string& Text) {
  // A group takes two lines, so half the line breaks estimates the groups: 7 breaks count as 3. It
  // works on the raw text and needs no group list, so an oversized file can be turned away before
  // one is built.
  if (static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n')) / 2 > kMaxDxfGroups)
    throw EDxfError("DXF dosyası çok büyük: en fazla " + std::to_string(kMaxDxfGroups) + " grup okunur.");
}

void CheckDxfGroups(const std::vector<TDxfGroup>& Groups) { TChecker(Groups).Check(); }

// Rebuilds the text with plain line feeds, whatever line ending the file has, and hands it to
// dxflib, which reports what it reads to Reader.
void ReadDxfWithDxflib(const std::vector<TDxfGroup>& Groups, DL_CreationInterface& Reader) {
  std::string text;
  const auto add = [&](int Code, const std::string& Value) {
    text += std::to_string(Code);
    text += '\n';
    text += Value;
    text += '\n';
  };
  const std::vector<TRecord> records = Records(Groups);
  std::size_t next = 0;  // the next record
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    // Group 999 is a comment and is not passed on. It starts no record, so skipping it cannot make
    // the record test below miss one.
    if (Groups[i].Code == 999) continue;
    add(Groups[i].Code, Groups[i].Value);
    // Added right after the record's first group, so the count comes before the items it sizes the
    // array for. An LWPOLYLINE with five groups 10 and no 90 gets a 90 with value 5.
    if (next < records.size() && records[next].First == i) {
      for (const TCount& count : CountsOf(Groups, records[next]))
        if (count.Counts == 0) add(count.Rule->CountCode, std::to_string(count.Items));
      ++next;
    }
  }
  std::istringstream stream(std::move(text));
  DL_Dxf().in(stream, &Reader);
}

}  // namespace lumar::formats
