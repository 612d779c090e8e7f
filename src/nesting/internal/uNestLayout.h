#pragma once

// The parts on the sheet: which part, at which rotation and translation, with a grid that
// finds an item's neighbours and the shared edge indexes that test them. The placement runs
// build a layout by adding parts; the improvement phase moves them around in copies of it.
// Units: mm; the sheet spans (0, 0) to (width, height), Y up.

#include <cstdint>
#include <string>
#include <vector>

#include "nesting/internal/uNestGrid.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {

struct TLayoutItem {
  std::int32_t Part = 0;
  std::int32_t Rotation = 0;  // index into the job's rotations
  TPointD Translation;        // applied after the rotation
  TBoundsD Bounds;            // bounds of the collision region on the sheet
  bool Placed = true;         // false once Remove took the item off the sheet
};

// The items of a layout at one moment, as plain values: cheap to keep and to copy, and what
// TNestLayout::Restore brings a layout back to. Taking one into an existing snapshot reuses
// its storage.
struct TLayoutSnapshot {
  std::vector<TLayoutItem> Items;
  double UsedWidth = 0;
  double UsedHeight = 0;
};

// Copyable: copies share the shape library, which must outlive them.
class TNestLayout {
 public:
  TNestLayout(const TNestShapes& Shapes, double SheetWidth, double SheetHeight);

  // Items are numbered in the order they were added.
  std::int32_t Add(std::int32_t Part, std::int32_t Rotation, const TPointD& Translation);
  // Moving an item that Remove took off puts it back on the sheet.
  void Move(std::int32_t Id, std::int32_t Rotation, const TPointD& Translation);
  // Takes an item off the sheet: it keeps its id and its last pose, but no query, placement
  // or used extent sees it until Move puts it back.
  void Remove(std::int32_t Id);

  // Snapshot keeps every item's part, pose and whether it is placed, and the used extents.
  TLayoutSnapshot Snapshot() const;
  void Snapshot(TLayoutSnapshot& Into) const;
  // Brings the layout back to Snapshot, which must come from a layout over the same shape
  // library and sheet: each item that differs moves (or is taken off, or put back), in
  // ascending id, items past the snapshot's count are dropped and missing ones added. The
  // work follows the items that differ, past one comparison per item. Appends the ids of
  // the items it changed to Changed when given.
  void Restore(const TLayoutSnapshot& Snapshot, std::vector<std::int32_t>* Changed = nullptr);

  // Every item, placed or taken off.
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  // Advances by one with every change of the items (each Add and each Move, each Remove, and
  // each item Restore changes, adds or drops), so a reader that remembers Count and Revision
  // can tell whether the layout has only grown since.
  std::uint64_t Revision() const { return FRevision; }
  const TLayoutItem& Item(std::int32_t Id) const { return FItems[Id]; }
  const TNestShape& ShapeOf(std::int32_t Id) const { return FShapes->Shape(FItems[Id].Part, FItems[Id].Rotation); }
  const TNestShapes& Shapes() const { return *FShapes; }

  // Calls Visit(id) once for each item whose bounds may come within Gap of Box, until Visit
  // answers true; returns whether it did. Allocates nothing.
  template <typename Visit>
  bool AnyNear(const TBoundsD& Box, double Gap, Visit visit) {
    return FGrid.AnyNear(Box, Gap, visit);
  }

  // True when Shape at Translation collides at Gap with an item other than Skip.
  bool Collides(const TNestShape& Shape, const TPointD& Translation, double Gap, std::int32_t Skip = -1);
  // Exact tests Collides has made so far (pairs whose bounds came within the gap): a measure
  // of the work done.
  std::uint64_t ExactTests() const { return FExactTests; }

  // Largest MaxX and MaxY over the placed items' bounds; 0 for an empty layout.
  double UsedWidth() const;
  double UsedHeight() const;

  // Placements of the placed items, in item order, with their placed regions.
  std::vector<TNestPlacement> Placements() const;
  // The same without the regions (part, angle and translation only), kept up to date by Add
  // and Move: what the contact cache reads. One per item: an item Remove took off keeps its
  // entry (the placement pass, which reads them, never takes items off).
  const std::vector<TNestPlacement>& BarePlacements() const { return FBarePlacements; }

  // The first difference between what Add, Move, Remove and Restore keep up to date (the
  // items' bounds, the grid, the used extents, the bare placements) and the same rebuilt from
  // the items' poses; empty when none.
  std::string IndexMismatch() const;
  // The first difference between the items (and used extents) and Snapshot's; empty when none.
  std::string SnapshotMismatch(const TLayoutSnapshot& Snapshot) const;

 private:
  friend struct TNestLayoutTestAccess;  // lets tests corrupt the layout to see the check fire

  void RefreshUsed() const;
  // Puts an item that is off the grid at a pose, on the grid.
  void Place(std::int32_t Id, std::int32_t Rotation, const TPointD& Translation);
  void CheckAfterChange() const;

  const TNestShapes* FShapes;
  std::vector<TLayoutItem> FItems;
  std::vector<TNestPlacement> FBarePlacements;
  nest_detail::TPlacedGrid FGrid;
  mutable double FUsedWidth = 0;
  mutable double FUsedHeight = 0;
  mutable bool FUsedStale = false;
  std::uint64_t FExactTests = 0;
  std::uint64_t FRevision = 0;
};

// The median of the parts' diameters, Fallback without parts: grids whose cells are about one
// part across.
double TypicalPartSize(const TNestShapes& Shapes, double Fallback);

// Bounds of Shape moved by Translation.
inline TBoundsD MovedBounds(const TNestShape& Shape, const TPointD& Translation) {
  const TBoundsD& b = Shape.Bounds;
  return TBoundsD{b.MinX + Translation.X, b.MinY + Translation.Y, b.MaxX + Translation.X, b.MaxY + Translation.Y,
                  b.Valid};
}

}  // namespace lumar
