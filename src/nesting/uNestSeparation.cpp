/*
 * Holds a layout whose parts may overlap and moves items to lower their weighted overlap. Beside
 * the layout it keeps, per item, a list of the items it collides with; a pair stands in both lists
 * and counts once in FCollidingPairs. Pose changes go through SetPose, which renews these lists,
 * while Evaluate prices a pose without moving anything. A search round runs from
 * MoveCollidingItems to MoveItem, which draws poses with RandomPose, refines the best with Descend
 * and commits a gain.
 */
#include "nesting/uNestSeparation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nesting/uNestAudit.h"

namespace lumar {

namespace {

constexpr int kFocussedSamples = 25;   // around the item's current place
constexpr int kContainerSamples = 50;  // anywhere in the strip
constexpr std::size_t kKeptSamples = 3;
// With a smaller side of 40, two poses of one rotation that lie less than 2 apart on both axes are
// one sample.
constexpr double kDistinctShare = 0.05;  // of the smaller side: closer samples count as one
constexpr int kMaxDescentSteps = 400;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double SmallerSide(const TBoundsD& b) { return std::min(b.MaxX - b.MinX, b.MaxY - b.MinY); }

}  // namespace

TSeparation::TSeparation(const TNestShapes& Shapes, const TNestSettings& Settings, double Gap,
                         const std::vector<std::int32_t>& Parts, const std::vector<TPose>& Poses)
    : FShapes(Shapes), FGap(Gap), FLayout(Shapes, Settings.SheetWidth, Settings.SheetHeight) {
  // The whole layout has to stand before the first pair is measured, or pairs with later items
  // would be missed.
  for (std::size_t i = 0; i < Parts.size(); ++i) FLayout.Add(Parts[i], Poses[i].Rotation, Poses[i].Translation);
  FContacts.resize(Parts.size());
  for (std::int32_t id = 0; id < FLayout.Count(); ++id) {
    const TPose pose = PoseOf(id);
    const TBoundsD box = FLayout.Item(id).Bounds;
    FLayout.AnyNear(box, FGap, [&](std::int32_t other) {
      // Both items of a pair meet each other here; taking it from the lower id adds it once, as
      // AddContact does not look for duplicates.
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

// The lower id goes first, so a pair gets the same number whichever item asks. The poses are
// arguments rather than read from the layout, which lets Evaluate price a place the item does not
// hold.
double TSeparation::PairOverlap(std::int32_t A, const TPose& PoseA, std::int32_t B, const TPose& PoseB) {
  if (A > B) return PairOverlap(B, PoseB, A, PoseA);
  const std::int32_t part_a = FLayout.Item(A).Part;
  const std::int32_t part_b = FLayout.Item(B).Part;
  const TNestShape& a = FShapes.Shape(part_a, PoseA.Rotation);
  const TNestShape& b = FShapes.Shape(part_b, PoseB.Rotation);
  // The collision test decides whether a pair costs anything; the measure built on the poles just
  // says how much.
  if (!ShapesCollide(a, PoseA.Translation, b, PoseB.Translation, FGap)) return 0;
  return OverlapMeasure(OverlapShape(part_a, PoseA.Rotation), PoseA.Translation, OverlapShape(part_b, PoseB.Rotation),
                        PoseB.Translation, FGap);
}

// The pair must not be listed yet. Inserting at lower_bound keeps both lists ascending by Other,
// so sums over them run in id order, whatever the history of moves.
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
    // The result of find_if is used unchecked: this relies on AddContact having written the mirror
    // entry at the partner.
    other.erase(std::find_if(other.begin(), other.end(), [&](const TContact& c) { return c.Other == Id; }));
    --FCollidingPairs;
  }
  FContacts[Id].clear();
}

// Adds without clearing, so DropContacts has to come first. Pairs need no id filter as in the
// constructor, since one item alone is looked at.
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

// Old contacts go before new ones are sought, or a pair that still collides would be listed twice.
// The search reads the moved bounds, so it comes last.
void TSeparation::SetPose(std::int32_t Id, const TPose& Pose) {
  DropContacts(Id);
  FLayout.Move(Id, Pose.Rotation, Pose.Translation);
  FindContacts(Id);
}

// Items already in place are skipped by exact comparison. While the loop runs, a pair may be
// measured against a partner still in its old pose; the partner's own SetPose drops that value and
// measures again.
void TSeparation::SetPoses(const std::vector<TPose>& Poses) {
  for (std::int32_t id = 0; id < Count(); ++id) {
    const TPose now = PoseOf(id);
    const TPose& wanted = Poses[id];
    if (now.Rotation != wanted.Rotation || now.Translation.X != wanted.Translation.X ||
        now.Translation.Y != wanted.Translation.Y)
      SetPose(id, wanted);
  }
}

// A pair stands in two lists; the test for the higher id counts it once.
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
  // FCollidingPairs counts pairs, not list entries, so it is exactly the size needed.
  collisions.reserve(static_cast<std::size_t>(FCollidingPairs));
  for (std::int32_t id = 0; id < Count(); ++id)
    for (const TContact& c : FContacts[id])
      if (c.Other > id) collisions.push_back(TPairWeights::TCollision{id, c.Other, c.Overlap});
  return collisions;
}

// Exact when the result is at most Bound. Above Bound it may be a partial sum, which tells the
// caller that the pose is worse but not by how much. With Bound 5 and weighted overlaps 3, 4 and
// 10 met in that order, it stops at 7. An infinite Bound gives the full sum.
double TSeparation::Evaluate(std::int32_t Id, const TPose& Pose, const TPairWeights& Weights, double Bound) {
  ++FEvaluations;
  const TNestShape& shape = FShapes.Shape(FLayout.Item(Id).Part, Pose.Rotation);
  const TBoundsD box = MovedBounds(shape, Pose.Translation);
  double total = 0;
  FLayout.AnyNear(box, FGap, [&](std::int32_t other) {
    if (other == Id || DisjointBounds(box, FLayout.Item(other).Bounds, FGap)) return false;
    const double overlap = PairOverlap(Id, Pose, other, PoseOf(other));
    if (overlap == 0) return false;
    total += Weights.Weight(Id, other) * overlap;
    return total > Bound;
  });
  return total;
}

// Keeps the bounding box inside the strip: with shape bounds -2 to 8 and a strip from 0 to 100, x
// stays within 2 to 92. For a shape too large for the strip the lower limit wins, so callers check
// FitsStrip where that matters.
TPointD ClampToStrip(const TNestShape& Shape, const TPointD& T, const TStrip& Strip) {
  const TBoundsD& b = Shape.Bounds;
  const double x = std::max(Strip.MinX - b.MinX, std::min(T.X, Strip.MaxX - b.MaxX));
  const double y = std::max(Strip.MinY - b.MinY, std::min(T.Y, Strip.Top - b.MaxY));
  return TPointD{x, y};
}

bool FitsStrip(const TNestShape& Shape, const TStrip& Strip) {
  const TBoundsD& b = Shape.Bounds;
  return b.MaxX - b.MinX <= Strip.MaxX - Strip.MinX && b.MaxY - b.MinY <= Strip.Top - Strip.MinY;
}

// False, with Pose untouched, when no allowed rotation fits the strip.
bool TSeparation::RandomPose(std::int32_t Part, TNestRandom& Random, const TStrip& Strip, const TBoundsD* Around,
                             TPose& Pose) {
  const std::int32_t count = FShapes.RotationCount();
  const auto first = static_cast<std::int32_t>(Random.Below(static_cast<std::uint32_t>(count)));
  std::int32_t rotation = -1;
  // Starts at a random rotation and takes the first usable one, wrapping around: with 4 rotations
  // and first 3 the order is 3, 0, 1, 2.
  for (std::int32_t k = 0; k < count && rotation < 0; ++k)
    if (FShapes.Allows(Part, (first + k) % count) && FitsStrip(FShapes.Shape(Part, (first + k) % count), Strip))
      rotation = (first + k) % count;
  if (rotation < 0) return false;
  const TNestShape& shape = FShapes.Shape(Part, rotation);
  const TBoundsD& b = shape.Bounds;
  TPointD t;
  if (Around) {
    // Draws the place for the centre of the shape's box, then turns it into a translation: a box
    // from 0 to 10 with its centre drawn at 30 gives 25.
    const double cx = Random.Between(Around->MinX, Around->MaxX);
    const double cy = Random.Between(Around->MinY, Around->MaxY);
    t = ClampToStrip(shape, TPointD{cx - (b.MinX + b.MaxX) / 2, cy - (b.MinY + b.MaxY) / 2}, Strip);
  } else {
    // FitsStrip held for this rotation, so neither range is inverted.
    t.X = Random.Between(Strip.MinX - b.MinX, Strip.MaxX - b.MaxX);
    t.Y = Random.Between(Strip.MinY - b.MinY, Strip.Top - b.MaxY);
  }
  Pose = TPose{rotation, t};
  return true;
}

// Tries both directions along an axis, lengthening the step after a gain and shortening it
// otherwise. It ends at value 0, when both steps are below the limit, or after kMaxDescentSteps.
// The rotation stays fixed.
TSeparation::TSample TSeparation::Descend(std::int32_t Id, TSample Start, double StepShare, double LimitShare,
                                          TNestRandom& Random, const TPairWeights& Weights, const TStrip& Strip) {
  const TNestShape& shape = FShapes.Shape(FLayout.Item(Id).Part, Start.Pose.Rotation);
  const double side = SmallerSide(shape.Bounds);
  double sx = StepShare * side;
  double sy = sx;
  const double limit = LimitShare * side;
  int axis = static_cast<int>(Random.Below(4));
  TSample at = Start;
  for (int step = 0; step < kMaxDescentSteps && (sx >= limit || sy >= limit) && at.Value > 0; ++step) {
    // Axis 0 is x, 1 is y, 2 and 3 are the two diagonals.
    const double dx = axis == 1 ? 0 : (axis == 3 ? -sx : sx);
    const double dy = axis == 0 ? 0 : sy;
    bool better = false;
    TSample best = at;
    for (const double sign : {1.0, -1.0}) {
      const TPointD t = ClampToStrip(shape, TPointD{at.Pose.Translation.X + sign * dx, at.Pose.Translation.Y + sign * dy}, Strip);
      // The strip edge pushed the move back to its start, so there is nothing to price.
      if (t.X == at.Pose.Translation.X && t.Y == at.Pose.Translation.Y) continue;
      const TPose pose{at.Pose.Rotation, t};
      const double value = Evaluate(Id, pose, Weights, best.Value);
      // Equal values are accepted, which lets the item drift across a plateau, but they do not
      // count as better and the step still shrinks.
      if (value <= best.Value) {
        better = better || value < at.Value;
        best = TSample{pose, value};
      }
    }
    at = best;
    const double factor = better ? 1.1 : 0.5;
    if (axis == 0) {
      sx *= factor;
    } else if (axis == 1) {
      sy *= factor;
    } else {
      // A diagonal move changes both steps, so each takes the root: two failures on diagonals
      // shrink them as much as one failure on each axis.
      sx *= std::sqrt(factor);
      sy *= std::sqrt(factor);
    }
    if (!better) axis = static_cast<int>(Random.Below(4));
  }
  return at;
}

// Tries the current pose and random ones, descends from the best few, then descends finely from
// the winner. The item moves when its weighted overlap gets strictly smaller.
bool TSeparation::MoveItem(std::int32_t Id, TNestRandom& Random, const TPairWeights& Weights, const TStrip& Strip,
                           std::vector<TItemMove>& Log) {
  const std::int32_t part = FLayout.Item(Id).Part;
  const TPose current = PoseOf(Id);
  const double current_value = Evaluate(Id, current, Weights, kInfinity);
  const double distinct = kDistinctShare * SmallerSide(FShapes.Shape(part, current.Rotation).Bounds);

  FBest.clear();
  // Until the list is full each sample needs its full value. After that a sum cut off above the
  // worst kept value is rejected by report, so no partial sum enters the list.
  const auto bound = [&] { return FBest.size() < kKeptSamples ? kInfinity : FBest.back().Value; };
  const auto report = [&](const TSample& sample) {
    for (std::size_t i = 0; i < FBest.size(); ++i) {
      const TPose& kept = FBest[i].Pose;
      if (kept.Rotation == sample.Pose.Rotation &&
          std::fabs(kept.Translation.X - sample.Pose.Translation.X) < distinct &&
          std::fabs(kept.Translation.Y - sample.Pose.Translation.Y) < distinct) {
        if (sample.Value < FBest[i].Value) FBest.erase(FBest.begin() + static_cast<std::ptrdiff_t>(i));
        else return;
        break;
      }
    }
    if (FBest.size() >= kKeptSamples && sample.Value >= FBest.back().Value) return;
    // Ascending by value; on a tie the earlier sample stays in front.
    const auto at = std::upper_bound(FBest.begin(), FBest.end(), sample.Value,
                                     [](double value, const TSample& s) { return value < s.Value; });
    FBest.insert(at, sample);
    if (FBest.size() > kKeptSamples) FBest.pop_back();
  };

  report(TSample{current, current_value});
  const TBoundsD around = FLayout.Item(Id).Bounds;
  TPose pose;
  for (int i = 0; i < kFocussedSamples; ++i)
    if (RandomPose(part, Random, Strip, &around, pose)) report(TSample{pose, Evaluate(Id, pose, Weights, bound())});
  for (int i = 0; i < kContainerSamples; ++i)
    if (RandomPose(part, Random, Strip, nullptr, pose)) report(TSample{pose, Evaluate(Id, pose, Weights, bound())});

  // A copy, because report changes FBest while the starts are being worked through.
  const std::vector<TSample> starts = FBest;
  for (const TSample& start : starts) report(Descend(Id, start, 0.25, 0.02, Random, Weights, Strip));
  const TSample final_sample = Descend(Id, FBest.front(), 0.01, 0.001, Random, Weights, Strip);
  if (!(final_sample.Value < current_value)) return false;
  // Holding both poses lets the log be undone from its end or replayed on another worker.
  Log.push_back(TItemMove{Id, current, final_sample.Pose});
  SetPose(Id, final_sample.Pose);
  return true;
}

void TSeparation::MoveCollidingItems(TNestRandom& Random, const TPairWeights& Weights, const TStrip& Strip,
                                     std::vector<TItemMove>& Log, const std::atomic<bool>& Abort,
                                     const std::function<void()>& Poll) {
  FOrder.clear();
  for (std::int32_t id = 0; id < Count(); ++id)
    if (Colliding(id)) FOrder.push_back(id);
  // Fisher-Yates shuffle, so the order follows from the state of Random.
  for (std::size_t i = FOrder.size(); i > 1; --i)
    std::swap(FOrder[i - 1], FOrder[Random.Below(static_cast<std::uint32_t>(i))]);
  for (const std::int32_t id : FOrder) {
    Poll();
    // Moves made before the abort stay in the layout and in Log.
    if (Abort.load(std::memory_order_relaxed)) return;
    // An earlier move in this round may have freed the item already.
    if (Colliding(id)) MoveItem(id, Random, Weights, Strip, Log);
  }
}

}  // namespace lumar
