#pragma once

// One worker's copy of a layout during the improvement phase, with every colliding pair and
// its overlap, and the search that moves a colliding part to where it overlaps least. Parts
// always stay inside the strip; only collisions between parts are allowed, and measured.
// Units: mm. One object per thread; the shape library and the weights are shared read-only.
// The collision tracker is in uNestCollisionTracker.cpp, the sampler of a part's moves in
// uNestSampler.cpp, their refinement in uNestCoordinateDescent.cpp and the settling of a
// separated layout in uNestSettle.cpp.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "nesting/internal/uNestImproveConfig.h"
#include "nesting/internal/uNestLayout.h"
#include "nesting/internal/uNestOverlap.h"
#include "nesting/internal/uNestRandom.h"

namespace lumar {

// Where the collision bounds of every part must stay: the sheet less the border, up to Top.
struct TStrip {
  double MinX = 0;
  double MaxX = 0;
  double MinY = 0;
  double Top = 0;
};

// The translation that keeps the shape's bounds inside the strip, nearest to T.
TPointD ClampToStrip(const TNestShape& Shape, const TPointD& T, const TStrip& Strip);
// Whether the shape fits the strip at all.
bool FitsStrip(const TNestShape& Shape, const TStrip& Strip);
inline double SmallerSide(const TBoundsD& B) { return std::min(B.MaxX - B.MinX, B.MaxY - B.MinY); }

// The translation that keeps the middle of a part's bounds where T put it when the part
// turns from shape From to shape To.
TPointD TurnedTranslation(const TNestShape& From, const TNestShape& To, const TPointD& T);

struct TPose {
  std::int32_t Rotation = 0;
  TPointD Translation;
};

struct TItemMove {
  std::int32_t Id;
  TPose From;
  TPose To;
};

class TSeparation {
 public:
  // Parts[i] at Poses[i]; Gap is the engine's test gap.
  TSeparation(const TNestShapes& Shapes, const TNestSettings& Settings, double Gap,
              const std::vector<std::int32_t>& Parts, const std::vector<TPose>& Poses,
              const TMoveConfig& Move = TMoveConfig{});
  // The items of Snapshot, numbered as there.
  TSeparation(const TNestShapes& Shapes, const TNestSettings& Settings, double Gap, const TLayoutSnapshot& Snapshot,
              const TMoveConfig& Move = TMoveConfig{});

  std::int32_t Count() const { return FLayout.Count(); }
  const TNestLayout& Layout() const { return FLayout; }
  TPose PoseOf(std::int32_t Id) const;
  std::vector<TPose> Poses() const;

  // Moves one item and brings its collisions up to date.
  void SetPose(std::int32_t Id, const TPose& Pose);
  // Sets every pose that differs from Poses.
  void SetPoses(const std::vector<TPose>& Poses);
  // Brings the layout back to Snapshot (see TNestLayout::Restore) and the collisions of the
  // items that changed up to date.
  void Restore(const TLayoutSnapshot& Snapshot);
  // Adds an item of Part at Pose with the next id.
  std::int32_t AddItem(std::int32_t Part, const TPose& Pose);

  bool Feasible() const { return FCollidingPairs == 0; }
  std::int32_t CollidingPairs() const { return FCollidingPairs; }
  bool Colliding(std::int32_t Id) const { return !FContacts[Id].empty(); }
  // Sum of the overlaps of all colliding pairs, and the same with each pair's weight.
  double Loss() const;
  double WeightedLoss(const TPairWeights& Weights) const;
  std::vector<TPairWeights::TCollision> Collisions() const;
  // The same into Into, reusing its storage.
  void Collisions(std::vector<TPairWeights::TCollision>& Into) const;
  // Items other than Id whose largest pole's centre lies within Id's outline (in its
  // material or one of its holes): the parts that sit in it or overlap it deeply.
  std::vector<std::int32_t> ItemsInside(std::int32_t Id);

  // The weighted overlap of item Id if it stood at Pose; stops early and answers something
  // above Bound once the sum passes it. Counts one evaluation.
  double Evaluate(std::int32_t Id, const TPose& Pose, const TPairWeights& Weights, double Bound);

  // Gives every colliding item, in a random order, the chance to move to a pose of smaller
  // weighted overlap. Moves are appended to Log. Calls Poll before each item and stops once
  // Abort is set.
  void MoveCollidingItems(TNestRandom& Random, const TPairWeights& Weights, const TStrip& Strip,
                          std::vector<TItemMove>& Log, const std::atomic<bool>& Abort,
                          const std::function<void()>& Poll);
  // Searches a better pose for one item and moves it there; returns whether it moved.
  bool MoveItem(std::int32_t Id, TNestRandom& Random, const TPairWeights& Weights, const TStrip& Strip,
                std::vector<TItemMove>& Log);

  // Slides every item of a layout without collisions down, then left, as far as it stays
  // free (uNestSettle.cpp); false when nothing moved or the layout has collisions.
  bool Settle(const TStrip& Strip);

  std::uint64_t Evaluations() const { return FEvaluations; }

  // The first difference between the collisions kept for item Id (and the count of colliding
  // pairs) and those found afresh against every other item; empty when none.
  std::string ContactsMismatch(std::int32_t Id);

 private:
  friend struct TSeparationTestAccess;  // lets tests corrupt the collisions to see the check fire

  struct TContact {
    std::int32_t Other;
    double Overlap;
  };
  struct TSample {
    TPose Pose;
    double Value;
  };

  // Overlap of items A and B at the given poses, asked in item order, or 0 when they do not
  // collide; infinity once it is sure to exceed Limit.
  double PairOverlap(std::int32_t A, const TPose& PoseA, std::int32_t B, const TPose& PoseB,
                     double Limit = std::numeric_limits<double>::infinity());
  // What the search asks of a part at a rotation, looked up in the shape library once per
  // worker (its accessors synchronise on every call).
  struct TShapeEntry {
    const TNestShape* Shape = nullptr;
    TOverlapShape Overlap;
  };
  const TShapeEntry& Entry(std::int32_t Part, std::int32_t Rotation) const {
    TShapeEntry& entry = FEntries[static_cast<std::size_t>(Part) * FShapes.RotationCount() + Rotation];
    if (!entry.Shape) FillEntry(entry, Part, Rotation);
    return entry;
  }
  const TNestShape& ShapeOf(std::int32_t Part, std::int32_t Rotation) const { return *Entry(Part, Rotation).Shape; }
  void FillEntry(TShapeEntry& Entry, std::int32_t Part, std::int32_t Rotation) const;
  void AddContact(std::int32_t A, std::int32_t B, double Overlap);
  void DropContacts(std::int32_t Id);
  // Adds Id's collisions with every placed item, leaving out those Skip answers true for.
  template <typename Skip>
  void FindContacts(std::int32_t Id, Skip skip);
  void FindContacts(std::int32_t Id);
  // With debug checks on, checks one item's collisions after each move, the items in turn.
  void CheckAfterMove();

  // Moves item Id towards the strip's low side along x (Axis 0) or y (1), to a free place
  // found by halving; true when it moved.
  bool SlideFree(std::int32_t Id, int Axis, const TStrip& Strip);
  bool RandomPose(std::int32_t Part, TNestRandom& Random, const TStrip& Strip, const TBoundsD* Around, TPose& Pose);
  TSample Descend(std::int32_t Id, TSample Start, double StepShare, double LimitShare, TNestRandom& Random,
                  const TPairWeights& Weights, const TStrip& Strip);

  const TNestShapes& FShapes;
  const TMoveConfig FMove;
  double FGap;
  TNestLayout FLayout;
  mutable std::vector<TShapeEntry> FEntries;  // part × rotation, filled on first use
  std::vector<std::vector<TContact>> FContacts;  // per item, ordered by Other
  std::int32_t FCollidingPairs = 0;
  std::uint64_t FEvaluations = 0;
  std::int32_t FNextChecked = 0;  // the item the next debug check looks at
  std::vector<std::int32_t> FOrder;  // scratch
  std::vector<TSample> FBest;        // scratch: the few best samples of one search
  std::vector<TSample> FStarts;      // scratch: the samples one search refines
  std::vector<std::int32_t> FChanged;  // scratch: the items a restore changed
  std::vector<char> FIsChanged;        // scratch: per item, whether the restore changed it
};

}  // namespace lumar
