/*
 * Keeps the items laid on one sheet and tells whether a shape at a given pose comes too close to
 * them. An item's id is its position in FItems; FBarePlacements runs parallel to it, and the grid
 * holds the ids of the placed items by their bounds, so a change has to update all three. The used
 * extent is lazy: Add widens it, Move and Remove mark it stale, and the next read works it out
 * again. Remove keeps the slot so that ids stay valid; Restore alone shortens the list.
 */
#include "nesting/internal/uNestLayout.h"

#include <algorithm>
#include <sstream>

#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestDebugChecks.h"

namespace lumar {

// The upper median of the part diameters, found without a full sort: 10, 40, 20, 30 gives index 2
// of the sorted order, so 30. One huge part therefore hardly shifts it.
double TypicalPartSize(const TNestShapes& Shapes, double Fallback) {
  std::vector<double> sizes;
  sizes.reserve(static_cast<std::size_t>(Shapes.PartCount()));
  for (std::int32_t part = 0; part < Shapes.PartCount(); ++part) sizes.push_back(Shapes.Diameter(part));
  if (sizes.empty()) return Fallback;
  std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
  return sizes[sizes.size() / 2];
}

namespace {

// Fills in part, angle and translation only; the placed geometry is left out, which Placements()
// gets from the shapes instead.
TNestPlacement BarePlacement(const TNestShapes& shapes, const TLayoutItem& item) {
  TNestPlacement placement;
  placement.PartIndex = item.Part;
  placement.Angle = shapes.AngleOf(item.Rotation);
  placement.Translation = item.Translation;
  return placement;
}

}  // namespace

// Keeps a pointer to Shapes, which must outlive the layout.
TNestLayout::TNestLayout(const TNestShapes& Shapes, double SheetWidth, double SheetHeight) : FShapes(&Shapes) {
  FGrid.Reset(SheetWidth, SheetHeight, TypicalPartSize(Shapes, SheetWidth));
}

std::int32_t TNestLayout::Add(std::int32_t Part, std::int32_t Rotation, const TPointD& Translation) {
  const TNestShape& shape = FShapes->Shape(Part, Rotation);
  const auto id = static_cast<std::int32_t>(FItems.size());
  const TBoundsD bounds = MovedBounds(shape, Translation);
  FItems.push_back(TLayoutItem{Part, Rotation, Translation, bounds});
  FBarePlacements.push_back(BarePlacement(*FShapes, FItems.back()));
  FGrid.Add(id, bounds);
  ++FRevision;
  // A stale extent is left alone, as the next refresh counts this item too. Otherwise a new item
  // can only widen it: a used height of 300 and an item reaching 350 give 350.
  if (!FUsedStale) {
    FUsedWidth = std::max(FUsedWidth, bounds.MaxX);
    FUsedHeight = std::max(FUsedHeight, bounds.MaxY);
  }
  CheckAfterChange();
  return id;
}

// Also brings a removed item back; that one is already off the grid. The old bounds must leave the
// grid before Place overwrites them, or the id would stay behind in its old cells.
void TNestLayout::Move(std::int32_t Id, std::int32_t Rotation, const TPointD& Translation) {
  TLayoutItem& item = FItems[Id];
  if (item.Placed) FGrid.Remove(Id, item.Bounds);
  Place(Id, Rotation, Translation);
  // The item may have been the one that reached furthest, so the extent can shrink and a running
  // maximum is not enough.
  FUsedStale = true;
  CheckAfterChange();
}

// The item keeps its pose and bare placement and only leaves the grid. Removing it twice changes
// nothing, not even FRevision.
void TNestLayout::Remove(std::int32_t Id) {
  TLayoutItem& item = FItems[Id];
  if (!item.Placed) return;
  FGrid.Remove(Id, item.Bounds);
  item.Placed = false;
  ++FRevision;
  FUsedStale = true;
  CheckAfterChange();
}

// Expects the item to be off the grid already, and leaves marking the extent stale and the debug
// check to the caller.
void TNestLayout::Place(std::int32_t Id, std::int32_t Rotation, const TPointD& Translation) {
  TLayoutItem& item = FItems[Id];
  item.Rotation = Rotation;
  item.Translation = Translation;
  item.Bounds = MovedBounds(FShapes->Shape(item.Part, Rotation), Translation);
  item.Placed = true;
  FBarePlacements[Id] = BarePlacement(*FShapes, item);
  FGrid.Add(Id, item.Bounds);
  ++FRevision;
}

TLayoutSnapshot TNestLayout::Snapshot() const {
  TLayoutSnapshot snapshot;
  Snapshot(snapshot);
  return snapshot;
}

// The extent is refreshed first because Restore takes it over as it stands. Removed items are
// stored too, and assign can reuse the memory Into already holds.
void TNestLayout::Snapshot(TLayoutSnapshot& Into) const {
  RefreshUsed();
  Into.Items.assign(FItems.begin(), FItems.end());
  Into.UsedWidth = FUsedWidth;
  Into.UsedHeight = FUsedHeight;
}

// Touches only the items that differ. Bounds are copied, not derived, so the snapshot must come
// from a layout over the same shapes. Changed is appended to and names rewritten or added ids, not
// the dropped ones: going from 5 items to a snapshot of 3 where only item 1 differs drops 4 and 3,
// reports 1 and raises FRevision by 3.
void TNestLayout::Restore(const TLayoutSnapshot& Snapshot, std::vector<std::int32_t>* Changed) {
  const auto wanted = static_cast<std::int32_t>(Snapshot.Items.size());
  while (Count() > wanted) {
    if (FItems.back().Placed) FGrid.Remove(Count() - 1, FItems.back().Bounds);
    FItems.pop_back();
    FBarePlacements.pop_back();
    ++FRevision;
  }
  for (std::int32_t id = 0; id < wanted; ++id) {
    const TLayoutItem& target = Snapshot.Items[id];
    if (id == Count()) {
      FItems.push_back(target);
      FBarePlacements.push_back(BarePlacement(*FShapes, target));
      if (target.Placed) FGrid.Add(id, target.Bounds);
    } else {
      TLayoutItem& item = FItems[id];
      // Exact comparison suits poses that were copied from this layout; the bounds need no test,
      // as they follow from part, rotation and translation.
      if (item.Part == target.Part && item.Rotation == target.Rotation && item.Placed == target.Placed &&
          item.Translation.X == target.Translation.X && item.Translation.Y == target.Translation.Y)
        continue;
      if (item.Placed) FGrid.Remove(id, item.Bounds);
      item = target;
      FBarePlacements[id] = BarePlacement(*FShapes, item);
      if (item.Placed) FGrid.Add(id, item.Bounds);
    }
    ++FRevision;
    if (Changed) Changed->push_back(id);
  }
  FUsedWidth = Snapshot.UsedWidth;
  FUsedHeight = Snapshot.UsedHeight;
  FUsedStale = false;
  CheckAfterChange();
  if constexpr (nest_detail::kDebugChecks) {
    if (const std::string mismatch = SnapshotMismatch(Snapshot); !mismatch.empty())
      nest_detail::DebugCheckFailed("layout", mismatch);
  }
}

// Two passes over the neighbours: the pole test first, for all of them, so that a deep overlap
// with any one ends the call before an exact test is spent on another. No hit there proves
// nothing, and the exact test with the gap decides. Skip leaves out one id, such as the item being
// moved.
bool TNestLayout::Collides(const TNestShape& Shape, const TPointD& Translation, double Gap, std::int32_t Skip) {
  const TBoundsD bounds = MovedBounds(Shape, Translation);
  const TPoleSet& poles = FShapes->Poles(Shape);
  const bool deep = FGrid.AnyNear(bounds, Gap, [&](std::int32_t id) {
    if (id == Skip) return false;
    const TLayoutItem& item = FItems[id];
    if (DisjointBounds(bounds, item.Bounds, Gap)) return false;
    return PolesOverlap(FShapes->Poles(item.Part, item.Rotation), poles,
                        static_cast<float>(Translation.X - item.Translation.X),
                        static_cast<float>(Translation.Y - item.Translation.Y));
  });
  if (deep) return true;
  return FGrid.AnyNear(bounds, Gap, [&](std::int32_t id) {
    if (id == Skip) return false;
    const TLayoutItem& item = FItems[id];
    if (DisjointBounds(bounds, item.Bounds, Gap)) return false;
    const TNestShape& placed = FShapes->Shape(item.Part, item.Rotation);
    ++FExactTests;
    // The placed shape stays in its own coordinates and only the difference is passed: placed at
    // (100, 50) and tested at (130, 70) gives (30, 20).
    return placed.Index.Collides(Shape.Index, Gap,
                                 TPointD{Translation.X - item.Translation.X, Translation.Y - item.Translation.Y});
  });
}

// Writes the cached extent although const, so threads must not share a stale layout even for
// reading. Without placed items the extent is 0 x 0.
void TNestLayout::RefreshUsed() const {
  if (!FUsedStale) return;
  FUsedWidth = 0;
  FUsedHeight = 0;
  for (const TLayoutItem& item : FItems) {
    if (!item.Placed) continue;
    FUsedWidth = std::max(FUsedWidth, item.Bounds.MaxX);
    FUsedHeight = std::max(FUsedHeight, item.Bounds.MaxY);
  }
  FUsedStale = false;
}

double TNestLayout::UsedWidth() const {
  RefreshUsed();
  return FUsedWidth;
}

double TNestLayout::UsedHeight() const {
  RefreshUsed();
  return FUsedHeight;
}

// Removed items are skipped, so a position in this list need not be the item's id.
std::vector<TNestPlacement> TNestLayout::Placements() const {
  std::vector<TNestPlacement> placements;
  placements.reserve(FItems.size());
  for (const TLayoutItem& item : FItems)
    if (item.Placed) placements.push_back(FShapes->Placement(item.Part, item.Rotation, item.Translation));
  return placements;
}

// Derives bounds, bare placements, grid and extent afresh from the poses and describes the first
// difference, or returns an empty text. Exact comparison works because the same function gets the
// same input.
std::string TNestLayout::IndexMismatch() const {
  std::ostringstream out;
  nest_detail::TPlacedGrid rebuilt = FGrid.Emptied();
  double used_width = 0, used_height = 0;
  for (std::int32_t id = 0; id < Count(); ++id) {
    const TLayoutItem& item = FItems[id];
    const TBoundsD bounds = MovedBounds(ShapeOf(id), item.Translation);
    if (bounds.MinX != item.Bounds.MinX || bounds.MinY != item.Bounds.MinY || bounds.MaxX != item.Bounds.MaxX ||
        bounds.MaxY != item.Bounds.MaxY) {
      out << "item " << id << " has bounds (" << item.Bounds.MinX << ", " << item.Bounds.MinY << ")-("
          << item.Bounds.MaxX << ", " << item.Bounds.MaxY << "), its pose gives (" << bounds.MinX << ", "
          << bounds.MinY << ")-(" << bounds.MaxX << ", " << bounds.MaxY << ")";
      return out.str();
    }
    // Tested before removed items are skipped, since they keep a bare placement too.
    if (const TNestPlacement& bare = FBarePlacements[id]; bare.PartIndex != item.Part ||
        bare.Angle != FShapes->AngleOf(item.Rotation) || bare.Translation.X != item.Translation.X ||
        bare.Translation.Y != item.Translation.Y) {
      out << "item " << id << " has the bare placement of part " << bare.PartIndex << " at " << bare.Angle
          << "° and (" << bare.Translation.X << ", " << bare.Translation.Y << "), its pose is part " << item.Part
          << " at " << FShapes->AngleOf(item.Rotation) << "° and (" << item.Translation.X << ", "
          << item.Translation.Y << ")";
      return out.str();
    }
    if (!item.Placed) continue;
    rebuilt.Add(id, bounds);
    used_width = std::max(used_width, bounds.MaxX);
    used_height = std::max(used_height, bounds.MaxY);
  }
  // Cells are numbered row by row: with 10 columns, cell 23 is column 3, row 2.
  if (const std::int64_t cell = FGrid.FirstDifferentCell(rebuilt); cell >= 0) {
    const auto list = [&](const std::vector<std::int32_t>& ids) {
      std::vector<std::int32_t> sorted = ids;
      std::sort(sorted.begin(), sorted.end());
      for (const std::int32_t id : sorted) out << ' ' << id;
    };
    out << "grid cell (column " << cell % FGrid.Columns() << ", row " << cell / FGrid.Columns() << ") holds items";
    list(FGrid.Cell(static_cast<std::size_t>(cell)));
    out << ", a rebuild holds";
    list(rebuilt.Cell(static_cast<std::size_t>(cell)));
    return out.str();
  }
  // A stale extent is allowed to be wrong until it is read, so it is not compared.
  if (!FUsedStale && (FUsedWidth != used_width || FUsedHeight != used_height)) {
    out << "used extent " << FUsedWidth << " x " << FUsedHeight << ", the items reach " << used_width << " x "
        << used_height;
    return out.str();
  }
  return {};
}

// Compares poses and extent only; whether the bounds fit the poses is left to IndexMismatch.
std::string TNestLayout::SnapshotMismatch(const TLayoutSnapshot& Snapshot) const {
  std::ostringstream out;
  if (Snapshot.Items.size() != FItems.size()) {
    out << Count() << " items, the snapshot holds " << Snapshot.Items.size();
    return out.str();
  }
  for (std::int32_t id = 0; id < Count(); ++id) {
    const TLayoutItem& item = FItems[id];
    const TLayoutItem& kept = Snapshot.Items[id];
    if (item.Part != kept.Part || item.Rotation != kept.Rotation || item.Placed != kept.Placed ||
        item.Translation.X != kept.Translation.X || item.Translation.Y != kept.Translation.Y) {
      out << "item " << id << " is part " << item.Part << " at rotation " << item.Rotation << " and ("
          << item.Translation.X << ", " << item.Translation.Y << ")" << (item.Placed ? "" : " off the sheet")
          << ", the snapshot has part " << kept.Part << " at rotation " << kept.Rotation << " and ("
          << kept.Translation.X << ", " << kept.Translation.Y << ")" << (kept.Placed ? "" : " off the sheet");
      return out.str();
    }
  }
  RefreshUsed();
  if (FUsedWidth != Snapshot.UsedWidth || FUsedHeight != Snapshot.UsedHeight) {
    out << "used extent " << FUsedWidth << " x " << FUsedHeight << ", the snapshot's " << Snapshot.UsedWidth << " x "
        << Snapshot.UsedHeight;
    return out.str();
  }
  return {};
}

// With the checks on, each change costs a full rebuild of the grid; with them off, the body is
// dropped at compile time.
void TNestLayout::CheckAfterChange() const {
  if constexpr (nest_detail::kDebugChecks) {
    if (const std::string mismatch = IndexMismatch(); !mismatch.empty())
      nest_detail::DebugCheckFailed("layout", mismatch);
  }
}

}  // namespace lumar
