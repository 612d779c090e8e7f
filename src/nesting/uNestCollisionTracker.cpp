// The collision tracker: every colliding pair of a worker's layout with its overlap, kept up
// to date as items move, and the weighted overlap an item would have at another pose.

#include <algorithm>
#include <sstream>

#include "geometry/uPolygon.h"
#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestDebugChecks.h"
#include "nesting/internal/uNestSeparation.h"

namespace lumar {

TSeparation::TSeparation(const TNestShapes& Shapes, const TNestSettings& Settings, double Gap,
                         const std::vector<std::int32_t>& Parts, const std::vector<TPose>& Poses,
                         const TMoveConfig& Move)
    : FShapes(Shapes), FMove(Move), FGap(Gap), FLayout(Shapes, Settings.SheetWidth, Settings.SheetHeight) {
  for (std::size_t i = 0; i < Parts.size(); ++i) FLayout.Add(Parts[i], Poses[i].Rotation, Poses[i].Translation);
  FContacts.resize(Parts.size());
  for (std::int32_t id = 0; id < FLayout.Count(); ++id) {
    const TPose pose = PoseOf(id);
    const TBoundsD box = FLayout.Item(id).Bounds;
    FLayout.AnyNear(box, FGap, [&](std::int32_t other) {
      if (other <= id || DisjointBounds(box, FLayout.Item(other).Bounds, FGap)) return false;
      const double overlap = PairOverlap(id, pose, other, PoseOf(other));
      if (overlap > 0) AddContact(id, other, overlap);
      return false;
    });
  }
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

TOverlapShape TSeparation::OverlapShape(std::int32_t Part, std::int32_t Rotation) const {
  return TOverlapShape{&FShapes.Poles(Part, Rotation), FShapes.HullArea(Part), FShapes.Diameter(Part)};
}

double TSeparation::PairOverlap(std::int32_t A, const TPose& PoseA, std::int32_t B, const TPose& PoseB,
                                double Limit) {
  if (A > B) return PairOverlap(B, PoseB, A, PoseA, Limit);
  const std::int32_t part_a = FLayout.Item(A).Part;
  const std::int32_t part_b = FLayout.Item(B).Part;
  const TOverlapShape overlap_a = OverlapShape(part_a, PoseA.Rotation);
  const TOverlapShape overlap_b = OverlapShape(part_b, PoseB.Rotation);
  const bool deep = PolesOverlap(*overlap_a.Poles, *overlap_b.Poles,
                                 static_cast<float>(PoseB.Translation.X - PoseA.Translation.X),
                                 static_cast<float>(PoseB.Translation.Y - PoseA.Translation.Y));
  if (!deep) {
    const TNestShape& a = FShapes.Shape(part_a, PoseA.Rotation);
    const TNestShape& b = FShapes.Shape(part_b, PoseB.Rotation);
    if (!ShapesCollide(a, PoseA.Translation, b, PoseB.Translation, FGap)) return 0;
  }
  return OverlapMeasure(overlap_a, PoseA.Translation, overlap_b, PoseB.Translation, FGap, Limit);
}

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

void TSeparation::DropContacts(std::int32_t Id) {
  for (const TContact& contact : FContacts[Id]) {
    auto& other = FContacts[contact.Other];
    other.erase(std::find_if(other.begin(), other.end(), [&](const TContact& c) { return c.Other == Id; }));
    --FCollidingPairs;
  }
  FContacts[Id].clear();
}

void TSeparation::FindContacts(std::int32_t Id) {
  const TPose pose = PoseOf(Id);
  const TBoundsD box = FLayout.Item(Id).Bounds;
  FLayout.AnyNear(box, FGap, [&](std::int32_t other) {
    if (other == Id || DisjointBounds(box, FLayout.Item(other).Bounds, FGap)) return false;
    const double overlap = PairOverlap(Id, pose, other, PoseOf(other));
    if (overlap > 0) AddContact(Id, other, overlap);
    return false;
  });
}

void TSeparation::SetPose(std::int32_t Id, const TPose& Pose) {
  DropContacts(Id);
  FLayout.Move(Id, Pose.Rotation, Pose.Translation);
  FindContacts(Id);
  CheckAfterMove();
}

std::string TSeparation::ContactsMismatch(std::int32_t Id) {
  std::ostringstream out;
  std::size_t listed = 0;
  for (const auto& contacts : FContacts) listed += contacts.size();
  if (listed != 2 * static_cast<std::size_t>(FCollidingPairs)) {
    out << FCollidingPairs << " colliding pairs counted, " << listed << " contacts listed";
    return out.str();
  }
  const TPose pose = PoseOf(Id);
  const TBoundsD box = FLayout.Item(Id).Bounds;
  std::vector<TContact> fresh;
  for (std::int32_t other = 0; other < Count(); ++other) {
    if (other == Id || DisjointBounds(box, FLayout.Item(other).Bounds, FGap)) continue;
    const double overlap = PairOverlap(Id, pose, other, PoseOf(other));
    if (overlap > 0) fresh.push_back(TContact{other, overlap});
  }
  const std::vector<TContact>& kept = FContacts[Id];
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
    FNextChecked = (FNextChecked + 1) % Count();
    if (const std::string mismatch = ContactsMismatch(FNextChecked); !mismatch.empty())
      nest_detail::DebugCheckFailed("collisions", mismatch);
  }
}

void TSeparation::SetPoses(const std::vector<TPose>& Poses) {
  for (std::int32_t id = 0; id < Count(); ++id) {
    const TPose now = PoseOf(id);
    const TPose& wanted = Poses[id];
    if (now.Rotation != wanted.Rotation || now.Translation.X != wanted.Translation.X ||
        now.Translation.Y != wanted.Translation.Y)
      SetPose(id, wanted);
  }
}

double TSeparation::Loss() const {
  double loss = 0;
  for (std::int32_t id = 0; id < Count(); ++id)
    for (const TContact& c : FContacts[id])
      if (c.Other > id) loss += c.Overlap;
  return loss;
}

double TSeparation::WeightedLoss(const TPairWeights& Weights) const {
  double loss = 0;
  for (std::int32_t id = 0; id < Count(); ++id)
    for (const TContact& c : FContacts[id])
      if (c.Other > id) loss += Weights.Weight(id, c.Other) * c.Overlap;
  return loss;
}

std::vector<TPairWeights::TCollision> TSeparation::Collisions() const {
  std::vector<TPairWeights::TCollision> collisions;
  collisions.reserve(static_cast<std::size_t>(FCollidingPairs));
  for (std::int32_t id = 0; id < Count(); ++id)
    for (const TContact& c : FContacts[id])
      if (c.Other > id) collisions.push_back(TPairWeights::TCollision{id, c.Other, c.Overlap});
  return collisions;
}

std::vector<std::int32_t> TSeparation::ItemsInside(std::int32_t Id) {
  const TLayoutItem& holder = FLayout.Item(Id);
  const TNestShape& shape = FShapes.Shape(holder.Part, holder.Rotation);
  std::vector<std::int32_t> inside;
  FLayout.AnyNear(holder.Bounds, 0, [&](std::int32_t other) {
    if (other == Id) return false;
    const TLayoutItem& item = FLayout.Item(other);
    const TPoleSet& poles = FShapes.Poles(item.Part, item.Rotation);
    if (poles.X.empty()) return false;
    const TPointD centre{poles.X[0] + item.Translation.X - holder.Translation.X,
                         poles.Y[0] + item.Translation.Y - holder.Translation.Y};
    for (const TPolygonContour& contour : shape.Solid().Contours) {
      if (contour.Depth == 0 && LocatePoint(centre, contour.Polygon) == plInside) {
        inside.push_back(other);
        break;
      }
    }
    return false;
  });
  return inside;
}

double TSeparation::Evaluate(std::int32_t Id, const TPose& Pose, const TPairWeights& Weights, double Bound) {
  ++FEvaluations;
  const TNestShape& shape = FShapes.Shape(FLayout.Item(Id).Part, Pose.Rotation);
  const TBoundsD box = MovedBounds(shape, Pose.Translation);
  double total = 0;
  FLayout.AnyNear(box, FGap, [&](std::int32_t other) {
    if (other == Id || DisjointBounds(box, FLayout.Item(other).Bounds, FGap)) return false;
    const double weight = Weights.Weight(Id, other);
    const double overlap = PairOverlap(Id, Pose, other, PoseOf(other), (Bound - total) / weight);
    if (overlap == 0) return false;
    total += weight * overlap;
    return total > Bound;
  });
  return total;
}

}  // namespace lumar
