#include "nesting/uNestLayout.h"

#include <algorithm>

#include "nesting/uNestAudit.h"

namespace lumar {

namespace {

// The median of the parts' larger bounds side: a grid cell about one part across.
double TypicalPartSize(const TNestShapes& shapes, double sheet_width) {
  std::vector<double> sizes;
  sizes.reserve(static_cast<std::size_t>(shapes.PartCount()));
  for (std::int32_t part = 0; part < shapes.PartCount(); ++part) sizes.push_back(shapes.Diameter(part));
  if (sizes.empty()) return sheet_width;
  std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
  return sizes[sizes.size() / 2];
}

}  // namespace

TNestLayout::TNestLayout(const TNestShapes& Shapes, double SheetWidth, double SheetHeight) : FShapes(&Shapes) {
  FGrid.Reset(SheetWidth, SheetHeight, TypicalPartSize(Shapes, SheetWidth));
}

std::int32_t TNestLayout::Add(std::int32_t Part, std::int32_t Rotation, const TPointD& Translation) {
  const TNestShape& shape = FShapes->Shape(Part, Rotation);
  const auto id = static_cast<std::int32_t>(FItems.size());
  const TBoundsD bounds = MovedBounds(shape, Translation);
  FItems.push_back(TLayoutItem{Part, Rotation, Translation, bounds});
  FGrid.Add(id, bounds);
  if (!FUsedStale) {
    FUsedWidth = std::max(FUsedWidth, bounds.MaxX);
    FUsedHeight = std::max(FUsedHeight, bounds.MaxY);
  }
  return id;
}

void TNestLayout::Move(std::int32_t Id, std::int32_t Rotation, const TPointD& Translation) {
  TLayoutItem& item = FItems[Id];
  FGrid.Remove(Id, item.Bounds);
  item.Rotation = Rotation;
  item.Translation = Translation;
  item.Bounds = MovedBounds(FShapes->Shape(item.Part, Rotation), Translation);
  FGrid.Add(Id, item.Bounds);
  FUsedStale = true;
}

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
    return placed.Index.Collides(Shape.Index, Gap,
                                 TPointD{Translation.X - item.Translation.X, Translation.Y - item.Translation.Y});
  });
}

void TNestLayout::RefreshUsed() const {
  if (!FUsedStale) return;
  FUsedWidth = 0;
  FUsedHeight = 0;
  for (const TLayoutItem& item : FItems) {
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

std::vector<TNestPlacement> TNestLayout::Placements() const {
  std::vector<TNestPlacement> placements;
  placements.reserve(FItems.size());
  for (const TLayoutItem& item : FItems)
    placements.push_back(FShapes->Placement(item.Part, item.Rotation, item.Translation));
  return placements;
}

}  // namespace lumar
