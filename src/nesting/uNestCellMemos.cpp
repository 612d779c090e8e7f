/*
 * Remembers, for each cell of a grid over the sheet and each search key, the positions kept there,
 * so that a later search need only look at what newer parts changed. Follow brings the grid level
 * with the layout before memos are read, either by marking the cells around added parts or by
 * forgetting everything. The marks are part counts, not times, and are comparable only while parts
 * are merely added.
 */
#include "nesting/internal/uNestCellMemos.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumar::nest_detail {

namespace {
constexpr std::int32_t kMaxCells = 64;  // a side
}  // namespace

void TCellMemos::Reset(double SheetWidth, double SheetHeight, double TypicalSize, double Reach) {
  // The division by kMaxCells keeps the grid within 64 rows: a 3200 mm sheet with a typical size
  // of 20 gets 50 mm cells. The 1e-3 floor prevents a division by zero.
  FCellHeight = std::max({TypicalSize, SheetHeight / kMaxCells, 1e-3});
  FCellWidth = std::max({TypicalSize, SheetWidth / kMaxCells, 1e-3});
  FRows = std::clamp(static_cast<std::int32_t>(std::ceil(SheetHeight / FCellHeight)), 1, kMaxCells);
  FColumns = std::clamp(static_cast<std::int32_t>(std::ceil(SheetWidth / FCellWidth)), 1, kMaxCells);
  FReach = Reach;
  FMemos.assign(static_cast<std::size_t>(FRows) * FColumns, {});
  FCellChange.assign(static_cast<std::size_t>(FRows) * FColumns, 0);
  FRowChange.assign(static_cast<std::size_t>(FRows), 0);
  FRowDead.assign(static_cast<std::size_t>(FRows), {});
  FKnownCount = 0;
  FKnownRevision = 0;
}

// The grid keeps its size. The parts already in the layout become known, so the next Follow marks
// only those added after this point.
void TCellMemos::Clear(const TNestLayout& Layout) {
  for (auto& memos : FMemos) memos.clear();
  std::fill(FCellChange.begin(), FCellChange.end(), 0);
  std::fill(FRowChange.begin(), FRowChange.end(), 0);
  for (auto& dead : FRowDead) dead.clear();
  FKnownCount = Layout.Count();
  FKnownRevision = Layout.Revision();
}

void TCellMemos::Follow(const TNestLayout& Layout) {
  const std::int32_t count = Layout.Count();
  // Each addition advances the count and the revision by one, any other change the revision
  // alone or the count down.
  if (count < FKnownCount || Layout.Revision() - FKnownRevision != static_cast<std::uint64_t>(count - FKnownCount)) {
    // With 5 parts known at revision 9, 7 parts at revision 11 are two additions; 7 parts at
    // revision 12 hide some other change, which may have freed space, so no memo can be kept.
    Clear(Layout);
    return;
  }
  // id + 1 is the part count just after this part was added: a result found at that count or later
  // has already taken it into account.
  for (std::int32_t id = FKnownCount; id < count; ++id) NoteAdded(Layout.Item(id).Bounds, id + 1);
  FKnownCount = count;
  FKnownRevision = Layout.Revision();
}

void TCellMemos::NoteAdded(const TBoundsD& Bounds, std::int32_t Count) {
  // The cells whose positions the new part may block or add to.
  const auto column = [&](double x) { return std::clamp(static_cast<std::int32_t>(std::floor(x / FCellWidth)), 0, FColumns - 1); };
  const auto row = [&](double y) { return std::clamp(static_cast<std::int32_t>(std::floor(y / FCellHeight)), 0, FRows - 1); };
  for (std::int32_t r = row(Bounds.MinY - FReach); r <= row(Bounds.MaxY + FReach); ++r) {
    FRowChange[r] = Count;
    for (std::int32_t c = column(Bounds.MinX - FReach); c <= column(Bounds.MaxX + FReach); ++c) FCellChange[Cell(r, c)] = Count;
  }
}

// The outer rows reach to infinity, so a position beyond the grid still belongs to a row. Inner
// neighbours compute their shared boundary by the same product and leave no crack between them.
TCellMemos::TSpan TCellMemos::RowSpan(std::int32_t Row) const {
  const double infinity = std::numeric_limits<double>::infinity();
  return TSpan{Row == 0 ? -infinity : Row * FCellHeight, Row + 1 == FRows ? infinity : (Row + 1) * FCellHeight};
}

TCellMemos::TSpan TCellMemos::ColumnSpan(std::int32_t Column) const {
  const double infinity = std::numeric_limits<double>::infinity();
  return TSpan{Column == 0 ? -infinity : Column * FCellWidth, Column + 1 == FColumns ? infinity : (Column + 1) * FCellWidth};
}

// A row found dead with 5 parts stays dead while its mark is at most 5. Adding the part with id 5
// nearby sets the mark to 6 and the row must be searched again.
bool TCellMemos::RowDead(std::int32_t Row, std::uint64_t Key) const {
  const auto dead = FRowDead[Row].find(Key);
  return dead != FRowDead[Row].end() && dead->second >= FRowChange[Row];
}

TCellMemos::TMemo* TCellMemos::Find(std::size_t Cell, std::uint64_t Key) {
  const auto known = FMemos[Cell].find(Key);
  return known == FMemos[Cell].end() ? nullptr : &known->second;
}

// Known saves a second lookup. It must be what Find returned for this same cell and key, with no
// Clear or Reset in between, as those destroy the memo it points to.
void TCellMemos::Keep(std::size_t Cell, std::uint64_t Key, TMemo* Known, std::int32_t Mark,
                      const std::vector<TPointD>& Fitting) {
  TMemo& kept = Known ? *Known : FMemos[Cell][Key];
  kept.Mark = Mark;
  kept.Fitting = Fitting;
}

}  // namespace lumar::nest_detail
