#pragma once

// One greedy placement pass and the candidate search inside it. The pass places the parts
// one after the other, each at the best-scoring feasible position over all its rotations,
// within its own time limit, and returns an audited layout.

#include <chrono>
#include <memory>
#include <vector>

#include "geometry/uPolygonCollision.h"
#include "nesting/uNestGrid.h"
#include "nesting/uNestModels.h"

namespace lumar {

class TNestContactCache;

// Variant 0 (fast: anchors, vertex contacts, grid), 4 or 6 (contact cache). RepairPass 0 (no
// seed) or 1..4 (start from Seed with some placements taken off). Settings.TimeLimitSeconds
// is this pass's own budget.
TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                              const TNestCancel& Cancel, const TNestProgress& Progress, int Variant,
                              TNestContactCache* Contacts, int RepairPass, const TNestResult& Seed,
                              const TNestPhaseProgress& PhaseProgress);

namespace nest_detail {

struct TRotation {
  double Angle = 0;
  TPolygonRegion Geometry;  // the part turned about its origin, not translated
  TPolygonRegion Solid;     // the collision region turned likewise
  TBoundsD Bounds;          // bounds of Solid
};

// The state of one pass and its candidate routines. Positions are bottom-left corners: where
// the lower-left corner of the rotated collision bounds goes on the sheet.
class TPlacementPass {
 public:
  TPlacementPass(const std::vector<TNestPart>& parts, const TNestSettings& settings, const TNestCancel& cancel,
                 const TNestProgress& progress, int variant, TNestContactCache* contacts, int repair_pass,
                 const TNestResult& seed, const TNestPhaseProgress& phase_progress);
  TNestResult Run();

  // Candidate search (one part, one rotation at a time).
  double Elapsed() const;
  void CheckCancel() const;
  bool Expired();
  void SelectRotation();
  double ScoreBounds(const TBoundsD& bounds) const;
  TBoundsD PointBounds(const TPointD& bottom_left) const;
  void AddCandidate(double ax, double ay);
  void AddAnchors();
  void TryCandidates(bool limited);
  bool TryPoint(const TPointD& bottom_left);
  bool ContactDeadline() const;

 private:
  void Prepare();
  double TypicalPartSize() const;
  void SeedRepair();
  void PlacePart(std::size_t position, std::size_t pending_count);
  void OfferVertexContacts();
  void GridSearch();
  void Commit();
  // Puts a placement on the sheet: bounds, edge index and the used extent follow it.
  void AddPlaced(const TNestPlacement& placement);
  bool OutsideRange(double x, double y) const;
  void TranslateSolidInto(const TPointD& t);

  const std::vector<TNestPart>& FParts;
  const TNestSettings FSettings;
  const TNestCancel& FCancel;
  const TNestProgress& FProgress;
  const int FVariant;
  TNestContactCache* FContacts;
  const int FRepairPass;
  const TNestResult& FSeed;
  const TNestPhaseProgress& FPhaseProgress;
  const std::chrono::steady_clock::time_point FStart;

  double FGap = 0;
  double FBorder = 0;
  std::vector<TPolygonRegion> FLocal;
  std::vector<TPolygonRegion> FEnvelopes;
  std::vector<double> FSortAreas;
  std::vector<std::int32_t> FOrder;
  std::vector<bool> FDrop;
  std::vector<std::int32_t> FPending;
  std::vector<std::int32_t> FMissing;

  std::vector<TNestPlacement> FPlaced;
  std::vector<TBoundsD> FPlacedBounds;
  std::vector<std::unique_ptr<TRegionCollisionIndex>> FCollisionIndexes;
  TPlacedGrid FGrid;  // finds the placed parts near a candidate
  double FUsedWidth = 0;
  double FUsedHeight = 0;

  std::int32_t FIndex = 0;
  std::vector<TRotation> FRotations;
  std::int32_t FA = 0;
  const TPolygonRegion* FRotated = nullptr;
  const TPolygonRegion* FRotatedSolid = nullptr;
  TBoundsD FB;
  double FMaxX = 0;
  double FMaxY = 0;
  std::vector<TPointD> FCandidates;
  bool FFound = false;
  double FBestScore = 0;
  TNestPlacement FBest;  // regions filled in by Commit
  std::int32_t FBestRotation = 0;
  TPolygonRegion FMoving;  // reused buffer: the rotated solid moved to the candidate position
  bool FStopSearch = false;
  bool FAnyLimited = false;
  double FAngleDeadline = 0;
  double FDetailDeadline = 0;
};

}  // namespace nest_detail
}  // namespace lumar
