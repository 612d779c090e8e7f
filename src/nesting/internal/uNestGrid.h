#pragma once

// A uniform grid over the sheet that finds the placed parts whose bounds may come within a
// gap of a query box, so a candidate is compared with its neighbours instead of every part
// on the sheet. Parts are registered under every cell their bounds touch (and may be taken
// off again); a query visits the cells of its box grown by the gap. Because cells follow the
// coordinates monotonically, a part whose bounds come within the gap of the box always
// shares a visited cell with it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar::nest_detail {

class TPlacedGrid {
 public:
  // Covers [0, width] × [0, height] with at most kMaxCells cells a side; boxes reaching outside
  // fall into the border cells.
  void Reset(double width, double height, double typical_size) {
    const double cell = std::max({typical_size, width / kMaxCells, height / kMaxCells, 1e-3});
    FCell = cell;
    FColumns = std::clamp(static_cast<int>(std::ceil(width / cell)), 1, kMaxCells);
    FRows = std::clamp(static_cast<int>(std::ceil(height / cell)), 1, kMaxCells);
    FCells.assign(static_cast<std::size_t>(FColumns) * FRows, {});
    FStamps.clear();
    FEpoch = 0;
  }

  void Add(std::int32_t id, const TBoundsD& b) {
    if (static_cast<std::size_t>(id) >= FStamps.size()) FStamps.resize(id + 1, 0);
    for (int row = Row(b.MinY); row <= Row(b.MaxY); ++row)
      for (int column = Column(b.MinX); column <= Column(b.MaxX); ++column)
        FCells[static_cast<std::size_t>(row) * FColumns + column].push_back(id);
  }

  // Takes a part off again; b must be the bounds it was added with.
  void Remove(std::int32_t id, const TBoundsD& b) {
    for (int row = Row(b.MinY); row <= Row(b.MaxY); ++row) {
      for (int column = Column(b.MinX); column <= Column(b.MaxX); ++column) {
        auto& cell = FCells[static_cast<std::size_t>(row) * FColumns + column];
        const auto it = std::find(cell.begin(), cell.end(), id);
        if (it != cell.end()) {
          *it = cell.back();
          cell.pop_back();
        }
      }
    }
  }

  // The same cells with no part registered: what a rebuild starts from.
  TPlacedGrid Emptied() const {
    TPlacedGrid empty;
    empty.FCell = FCell;
    empty.FColumns = FColumns;
    empty.FRows = FRows;
    empty.FCells.assign(FCells.size(), {});
    return empty;
  }

  // The first cell (row · columns + column) whose parts differ from other's, in any order,
  // or -1 when every cell holds the same parts as many times.
  std::int64_t FirstDifferentCell(const TPlacedGrid& other) const {
    if (FColumns != other.FColumns || FRows != other.FRows || FCell != other.FCell) return 0;
    for (std::size_t i = 0; i < FCells.size(); ++i) {
      if (FCells[i].size() != other.FCells[i].size()) return static_cast<std::int64_t>(i);
      if (FCells[i].empty()) continue;
      auto mine = FCells[i], theirs = other.FCells[i];
      std::sort(mine.begin(), mine.end());
      std::sort(theirs.begin(), theirs.end());
      if (mine != theirs) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  int Columns() const { return FColumns; }
  const std::vector<std::int32_t>& Cell(std::size_t index) const { return FCells[index]; }

  // Calls visit(id) once for each part registered near the box grown by gap, until visit
  // answers true; returns whether it did. Allocates nothing.
  template <typename Visit>
  bool AnyNear(const TBoundsD& box, double gap, Visit visit) {
    if (++FEpoch == 0) {  // the stamps wrapped: start them afresh
      std::fill(FStamps.begin(), FStamps.end(), 0);
      FEpoch = 1;
    }
    const int row_end = Row(box.MaxY + gap);
    const int column_begin = Column(box.MinX - gap);
    const int column_end = Column(box.MaxX + gap);
    for (int row = Row(box.MinY - gap); row <= row_end; ++row) {
      for (int column = column_begin; column <= column_end; ++column) {
        for (const std::int32_t id : FCells[static_cast<std::size_t>(row) * FColumns + column]) {
          if (FStamps[id] == FEpoch) continue;
          FStamps[id] = FEpoch;
          if (visit(id)) return true;
        }
      }
    }
    return false;
  }

 private:
  static constexpr int kMaxCells = 64;

  int Column(double x) const { return Index(x, FColumns); }
  int Row(double y) const { return Index(y, FRows); }
  int Index(double value, int count) const {
    const double cell = std::floor(value / FCell);
    if (!(cell >= 0)) return 0;  // also NaN
    return cell >= count ? count - 1 : static_cast<int>(cell);
  }

  double FCell = 1;
  int FColumns = 1;
  int FRows = 1;
  std::vector<std::vector<std::int32_t>> FCells;
  std::vector<std::uint32_t> FStamps;
  std::uint32_t FEpoch = 0;
};

}  // namespace lumar::nest_detail
