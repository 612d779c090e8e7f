// The collision tracker: every colliding pair of a worker's layout with its overlap, kept up
// to date as items move, and the weighted overlap an item would have at another pose.

#include <algorithm>
#include <sstream>

#include "geometry/uPolygon.h"
#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestDebugChecks.h"
#include "nesting/internal/uNestSeparation.h"

namespace lumar {

// Adds the pairs of Id that skip does not reject, without looking for entries already listed.
// Callers must have dropped the old contacts or reject those pairs, or a pair would be listed and
// counted twice.
template <typename Skip>
void TSeparation::FindContacts(std::int32_t Id, Skip skip) {
  if (!FLayout.Item(Id).Placed) return;
  const TPose pose = PoseOf(Id);
  const TBoundsD box = FLayout.Item(Id).Bounds;
  // Returning false keeps the walk over the neighbours going, so no collision is missed.
  FLayout.AnyNear(box, FGap, [&](std::int32_t other) {
    if (other == Id || skip(other) || DisjointBounds(box, FLayout.Item(other).Bounds, FGap)) return false;
    const double overlap = PairOverlap(Id, pose, other, PoseOf(other));
    if (overlap > 0) AddContact(Id, other, overlap);
    return false;
  });
}

TSeparation::TSeparation(const TNestShapes& Shapes, const TNestSettings& Settings, double Gap,
                         const std::vector<std::int32_t>& Parts, const std::vector<TPose>& Poses,
                         const TMoveConfig& Move)
    : FShapes(Shapes),
      FMove(Move),
      FGap(Gap),
      FLayout(Shapes, Settings.SheetWidth, Settings.SheetHeight),
      FEntries(static_cast<std::size_t>(Shapes.PartCount()) * Shapes.RotationCount()) {
  // Parts and Poses run in parallel, and the index becomes the item's id. All items go in before
  // the first contact search, which can only find partners already in the layout.
  for (std::size_t i = 0; i < Parts.size(); ++i) FLayout.Add(Parts[i], Poses[i].Rotation, Poses[i].Translation);
  FContacts.resize(Parts.size());
  // Each pair is found from its lower id: of three items, item 0 looks at 1 and 2, and item 1 only
  // at 2.
  for (std::int32_t id = 0; id < FLayout.Count(); ++id) FindContacts(id, [&](std::int32_t other) { return other < id; });
}

TSeparation::TSeparation(const TNestShapes& Shapes, const TNestSettings& Settings, double Gap,
                         const TLayoutSnapshot& Snapshot, const TMoveConfig& Move)
    : FShapes(Shapes),
      FMove(Move),
      FGap(Gap),
      FLayout(Shapes, Settings.SheetWidth, Settings.SheetHeight),
      FEntries(static_cast<std::size_t>(Shapes.PartCount()) * Shapes.RotationCount()) {
  Restore(Snapshot);
}

TPose TSeparation::PoseOf(std::int32_t Id) const {
  const TLayoutItem& item = FLayout.Item(Id);
  return TPose{item.Rotation, item.Translation};
}

std::vector<TPose> TSeparation::Poses() const {
  std::vector<TPose> poses(static_cast<std::size_t>(Count()));
  for (std::int32_t id = 0; id < Count(); ++id) poses[id] = PoseOf(id);
  return poses;
}

// The entry holds pointers into FShapes and no copies, so it is valid only as long as those shapes
// stay where they are. Hull area and diameter are taken per part because turning does not change
// them.
void TSeparation::FillEntry(TShapeEntry& Entry, std::int32_t Part, std::int32_t Rotation) const {
  Entry.Overlap = TOverlapShape{&FShapes.Poles(Part, Rotation), FShapes.HullArea(Part), FShapes.Diameter(Part)};
  Entry.Shape = &FShapes.Shape(Part, Rotation);
}

double TSeparation::PairOverlap(std::int32_t A, const TPose& PoseA, std::int32_t B, const TPose& PoseB,
                                double Limit) {
  // A fixed order by id makes both ways of asking run the same arithmetic, so the results are
  // equal to the last bit. ContactsMismatch compares overlaps with == and depends on this.
  if (A > B) return PairOverlap(B, PoseB, A, PoseA, Limit);
  // Only the part numbers come from the layout. The poses are the caller's, which lets Evaluate
  // try a pose without moving the item.
  const std::int32_t part_a = FLayout.Item(A).Part;
  const std::int32_t part_b = FLayout.Item(B).Part;
  const TShapeEntry& entry_a = Entry(part_a, PoseA.Rotation);
  const TShapeEntry& entry_b = Entry(part_b, PoseB.Rotation);
  const TOverlapShape& overlap_a = entry_a.Overlap;
  const TOverlapShape& overlap_b = entry_b.Overlap;
  // The offset between the items is taken in double before it is narrowed to float: positions
  // 2500.25 and 2510.5 pass on 10.25, which loses less than narrowing each position first.
  const bool deep = PolesOverlap(*overlap_a.Poles, *overlap_b.Poles,
                                 static_cast<float>(PoseB.Translation.X - PoseA.Translation.X),
                                 static_cast<float>(PoseB.Translation.Y - PoseA.Translation.Y));
  // Overlapping poles already settle that the pair collides, so the exact and dearer shape test
  // runs only when they do not overlap.
  if (!deep) {
    if (!ShapesCollide(*entry_a.Shape, PoseA.Translation, *entry_b.Shape, PoseB.Translation, FGap)) return 0;
  }
  return OverlapMeasure(overlap_a, PoseA.Translation, overlap_b, PoseB.Translation, FGap, Limit);
}

// Enters the pair in both lists, sorted by the other item's id, but counts it once. The sorted
// order is what lets ContactsMismatch compare lists index by index.
void TSeparation::AddContact(std::int32_t A, std::int32_t B, double Overlap) {
  const auto insert = [](std::vector<TContact>& list, std::int32_t other, double overlap) {
    const auto at = std::lower_bound(list.begin(), list.end(), other,
                                     [](const TContact& c, std::int32_t o) { return c.Other < o; });
    list.insert(at, TContact{other, overlap});
  };
  insert(FContacts[A], B, Overlap);
  insert(FContacts[B], A, Overlap);
  ++FCollidingPairs;
}

// Removes the pair from the partners' lists first, while Id's own list still names them. Each
// contact needs its mirror entry, since erasing at end() is undefined.
void TSeparation::DropContacts(std::int32_t Id) {
  for (const TContact& contact : FContacts[Id]) {
    auto& other = FContacts[contact.Other];
    other.erase(std::find_if(other.begin(), other.end(), [&](const TContact& c) { return c.Other == Id; }));
    --FCollidingPairs;
  }
  FContacts[Id].clear();
}

void TSeparation::FindContacts(std::int32_t Id) {
  FindContacts(Id, [](std::int32_t) { return false; });
}

// The old contacts are removed through the lists alone, but the new ones are read from the layout,
// so the move must come before FindContacts.
void TSeparation::SetPose(std::int32_t Id, const TPose& Pose) {
  DropContacts(Id);
  FLayout.Move(Id, Pose.Rotation, Pose.Translation);
  FindContacts(Id);
  CheckAfterMove();
}

// Returns an empty text when the lists hold, else the first difference found.
std::string TSeparation::ContactsMismatch(std::int32_t Id) {
  std::ostringstream out;
  std::size_t listed = 0;
  for (const auto& contacts : FContacts) listed += contacts.size();
  // Three colliding pairs must give six list entries, as each pair stands in two lists.
  if (listed != 2 * static_cast<std::size_t>(FCollidingPairs)) {
    out << FCollidingPairs << " colliding pairs counted, " << listed << " contacts listed";
    return out.str();
  }
  const TPose pose = PoseOf(Id);
  const TBoundsD box = FLayout.Item(Id).Bounds;
  std::vector<TContact> fresh;
  // Goes through all items instead of asking AnyNear, so that a neighbour the layout's lookup
  // overlooks shows up as well. Ascending ids give fresh the same order as the kept list.
  for (std::int32_t other = 0; other < Count() && FLayout.Item(Id).Placed; ++other) {
    if (other == Id || !FLayout.Item(other).Placed || DisjointBounds(box, FLayout.Item(other).Bounds, FGap)) continue;
    const double overlap = PairOverlap(Id, pose, other, PoseOf(other));
    if (overlap > 0) fresh.push_back(TContact{other, overlap});
  }
  const std::vector<TContact>& kept = FContacts[Id];
  // Runs to the longer list's length, so a surplus or missing contact at the end is noticed too.
  for (std::size_t i = 0; i < std::max(kept.size(), fresh.size()); ++i) {
    const bool same = i < kept.size() && i < fresh.size() && kept[i].Other == fresh[i].Other &&
                      kept[i].Overlap == fresh[i].Overlap;
    if (same) continue;
    out << "item " << Id << ": kept ";
    const auto describe = [&](const std::vector<TContact>& list) {
      if (i < list.size()) out << "item " << list[i].Other << " overlapping " << list[i].Overlap;
      else out << "no more collisions";
    };
    describe(kept);
    out << ", found afresh ";
    describe(fresh);
    return out.str();
  }
  // Id's own list is right by now; this makes sure each partner lists Id with the same overlap.
  for (const TContact& contact : kept) {
    const auto& other = FContacts[contact.Other];
    const auto lists_id = [&](const TContact& c) { return c.Other == Id && c.Overlap == contact.Overlap; };
    if (std::none_of(other.begin(), other.end(), lists_id)) {
      out << "item " << Id << " collides with item " << contact.Other << ", which does not list it";
      return out.str();
    }
  }
  return {};
}

void TSeparation::CheckAfterMove() {
  if constexpr (nest_detail::kDebugChecks) {
    // One item is checked per call, in turn, which spreads the cost: with 50 items, each has its
    // turn once in 50 calls.
    FNextChecked = (FNextChecked + 1) % Count();
    if (const std::string mismatch = ContactsMismatch(FNextChecked); !mismatch.empty())
      nest_detail::DebugCheckFailed("collisions", mismatch);
  }
}

// Poses needs an entry for each item. Those whose pose is exactly equal are left alone; their
// contacts with moved items are corrected when those items move.
void TSeparation::SetPoses(const std::vector<TPose>& Poses) {
  for (std::int32_t id = 0; id < Count(); ++id) {
    const TPose now = PoseOf(id);
    const TPose& wanted = Poses[id];
    if (now.Rotation != wanted.Rotation || now.Translation.X != wanted.Translation.X ||
        now.Translation.Y != wanted.Translation.Y)
      SetPose(id, wanted);
  }
}

void TSeparation::Restore(const TLayoutSnapshot& Snapshot) {
  // Items beyond the snapshot's end must leave their partners' lists before FContacts shrinks, or
  // the remaining items would keep contacts with ids that no longer exist.
  for (auto id = static_cast<std::int32_t>(Snapshot.Items.size()); id < Count(); ++id) DropContacts(id);
  FChanged.clear();
  FLayout.Restore(Snapshot, &FChanged);
  FContacts.resize(static_cast<std::size_t>(Count()));
  FIsChanged.assign(static_cast<std::size_t>(Count()), 0);
  // All changed items drop their contacts before any is searched again. Dropping and finding in
  // one loop would let a later drop remove a pair just found. If items 2 and 5 changed, 2 finds
  // the pair and 5 skips it, while pairs of unchanged items keep their stored overlap.
  for (const std::int32_t id : FChanged) {
    DropContacts(id);
    FIsChanged[id] = 1;
  }
  // A pair of changed items is found from its lower item only.
  for (const std::int32_t id : FChanged)
    FindContacts(id, [&](std::int32_t other) { return other < id && FIsChanged[other]; });
  for (std::size_t i = 0; i < FChanged.size(); ++i) CheckAfterMove();
}

std::int32_t TSeparation::AddItem(std::int32_t Part, const TPose& Pose) {
  const std::int32_t id = FLayout.Add(Part, Pose.Rotation, Pose.Translation);
  // The new item needs its own list before FindContacts can write to it.
  FContacts.resize(static_cast<std::size_t>(Count()));
  FindContacts(id);
  CheckAfterMove();
  return id;
}

// Each pair stands in two lists, so only the entry with the higher partner counts.
double TSeparation::Loss() const {
  double loss = 0;
  for (std::int32_t id = 0; id < Count(); ++id)
    for (const TContact& c : FContacts[id])
      if (c.Other > id) loss += c.Overlap;
  return loss;
}

// Uses the stored overlaps, so new weights need no geometry: an overlap of 2 at weight 1.5 adds 3.
double TSeparation::WeightedLoss(const TPairWeights& Weights) const {
  double loss = 0;
  for (std::int32_t id = 0; id < Count(); ++id)
    for (const TContact& c : FContacts[id])
      if (c.Other > id) loss += Weights.Weight(id, c.Other) * c.Overlap;
  return loss;
}

std::vector<TPairWeights::TCollision> TSeparation::Collisions() const {
  std::vector<TPairWeights::TCollision> collisions;
  Collisions(collisions);
  return collisions;
}

// Replaces what Into held but reuses its memory. The pairs come out ordered by lower id, then by
// higher id, because the lists are sorted.
void TSeparation::Collisions(std::vector<TPairWeights::TCollision>& Into) const {
  Into.clear();
  Into.reserve(static_cast<std::size_t>(FCollidingPairs));
  for (std::int32_t id = 0; id < Count(); ++id)
    for (const TContact& c : FContacts[id])
      if (c.Other > id) Into.push_back(TPairWeights::TCollision{id, c.Other, c.Overlap});
}

std::vector<std::int32_t> TSeparation::ItemsInside(std::int32_t Id) {
  const TLayoutItem& holder = FLayout.Item(Id);
  const TNestShape& shape = ShapeOf(holder.Part, holder.Rotation);
  std::vector<std::int32_t> inside;
  FLayout.AnyNear(holder.Bounds, 0, [&](std::int32_t other) {
    if (other == Id) return false;
    const TLayoutItem& item = FLayout.Item(other);
    const TPoleSet& poles = *Entry(item.Part, item.Rotation).Overlap.Poles;
    if (poles.X.empty()) return false;
    // Moves the item's first pole into the holder's own coordinates, which spares moving the
    // holder's polygons: a pole at 10 of an item at 300 lies at 60 for a holder at 250.
    const TPointD centre{poles.X[0] + item.Translation.X - holder.Translation.X,
                         poles.Y[0] + item.Translation.Y - holder.Translation.Y};
    for (const TPolygonContour& contour : shape.Solid().Contours) {
      // Only contours of depth 0 are asked, so a point within a hole of the holder still counts as
      // inside. The break keeps an item from being listed twice.
      if (contour.Depth == 0 && LocatePoint(centre, contour.Polygon) == plInside) {
        inside.push_back(other);
        break;
      }
    }
    return false;
  });
  return inside;
}

// The layout and its contacts stay as they are. The sum stops as soon as it passes Bound, so a
// result above Bound says only that the pose is worse, not by how much.
double TSeparation::Evaluate(std::int32_t Id, const TPose& Pose, const TPairWeights& Weights, double Bound) {
  ++FEvaluations;
  const TNestShape& shape = ShapeOf(FLayout.Item(Id).Part, Pose.Rotation);
  const TBoundsD box = MovedBounds(shape, Pose.Translation);
  double total = 0;
  FLayout.AnyNear(box, FGap, [&](std::int32_t other) {
    if (other == Id || DisjointBounds(box, FLayout.Item(other).Bounds, FGap)) return false;
    const double weight = Weights.Weight(Id, other);
    // The limit is what this pair may still add, in unweighted overlap: with Bound 10, a total of
    // 4 and weight 2 it is 3. The weight must not be zero.
    const double overlap = PairOverlap(Id, Pose, other, PoseOf(other), (Bound - total) / weight);
    if (overlap == 0) return false;
    total += weight * overlap;
    return total > Bound;
  });
  return total;
}

}  // namespace lumar
