#pragma once

// What the cell searches of a placement pass remember of one sheet. The bottom-left positions
// are split into cells, row by row from the bottom up. A search of a cell finds out, per shape,
// rotation and kind of search, which positions fitted among those the placed parts brought;
// a later search of the cell retests only those that parts added since came near, and the
// positions that these parts bring. This holds only while parts are only added: a position
// that collided once collides for good. The memos follow the layout's count and revision, and
// forget everything when it has changed otherwise than by additions.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "nesting/internal/uNestLayout.h"

namespace lumar::nest_detail {

class TCellMemos {
 public:
  // What a cell search found out: with the first Mark items of the layout on the sheet, of all
  // the positions they brought only Fitting fitted.
  struct TMemo {
    std::int32_t Mark = 0;
    std::vector<TPointD> Fitting;
  };
  // A row's or a column's extent of bottom-left positions; the first and the last reach out
  // to infinity.
  struct TSpan {
    double Low;
    double High;
  };

  // The key of a search: shape form, rotation and whether it looks for contacts (else anchors).
  static std::uint64_t Key(std::int32_t Form, std::int32_t Rotation, bool Contacts) {
    return (static_cast<std::uint64_t>(Form) << 33) | (static_cast<std::uint64_t>(Rotation) << 1) |
           static_cast<std::uint64_t>(Contacts);
  }

  // Cells of at least TypicalSize (and at most 64 a side) over the sheet; Reach: how far from
  // its bounds a placed part matters to a search, at any rotation. Forgets everything.
  void Reset(double SheetWidth, double SheetHeight, double TypicalSize, double Reach);
  // Forgets everything and follows Layout from its present state on: also for a layout put in
  // place of the one followed so far.
  void Clear(const TNestLayout& Layout);
  // Catches up with the layout followed so far: the cells near the items added since the last
  // call count as changed; when it has changed otherwise, everything is forgotten.
  void Follow(const TNestLayout& Layout);

  std::int32_t Rows() const { return FRows; }
  std::int32_t Columns() const { return FColumns; }
  TSpan RowSpan(std::int32_t Row) const;
  TSpan ColumnSpan(std::int32_t Column) const;
  std::size_t Cell(std::int32_t Row, std::int32_t Column) const {
    return static_cast<std::size_t>(Row) * FColumns + Column;
  }

  // True when no cell of the row held a fitting position for Key, and no part came near since.
  bool RowDead(std::int32_t Row, std::uint64_t Key) const;
  void MarkRowDead(std::int32_t Row, std::uint64_t Key, std::int32_t Count) { FRowDead[Row][Key] = Count; }
  // The cell's memo for Key, or null.
  TMemo* Find(std::size_t Cell, std::uint64_t Key);
  // True when no part came near the cell since the memo was kept: what fitted still fits, the
  // rest collides.
  bool Current(std::size_t Cell, const TMemo& Memo) const { return Memo.Mark >= FCellChange[Cell]; }
  // Keeps what a complete search of the cell found, in Known when the cell had a memo for Key.
  void Keep(std::size_t Cell, std::uint64_t Key, TMemo* Known, std::int32_t Mark, const std::vector<TPointD>& Fitting);

 private:
  void NoteAdded(const TBoundsD& Bounds, std::int32_t Count);

  double FCellWidth = 1;
  double FCellHeight = 1;
  std::int32_t FRows = 1;
  std::int32_t FColumns = 1;
  double FReach = 0;
  std::vector<std::unordered_map<std::uint64_t, TMemo>> FMemos;  // per cell
  std::vector<std::int32_t> FCellChange;  // per cell: the layout's size when a part last came near it
  std::vector<std::int32_t> FRowChange;   // per row: the same for any of its cells
  // Per row and key: the layout's size when no cell of the row held a fitting position.
  std::vector<std::unordered_map<std::uint64_t, std::int32_t>> FRowDead;
  std::int32_t FKnownCount = 0;  // the layout's count and revision when last followed
  std::uint64_t FKnownRevision = 0;
};

}  // namespace lumar::nest_detail
