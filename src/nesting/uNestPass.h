#pragma once

// One greedy placement pass and the candidate search inside it. The pass places the parts
// one after the other, each at the best-scoring feasible position over all its rotations,
// within its own time limit, and returns an audited layout.

#include <chrono>
#include <memory>
#include <vector>

#include "nesting/uNestLayout.h"
#include "nesting/uNestModels.h"
#include "nesting/uNestShapes.h"

namespace lumar {

class TNestContactCache;

// Variant 0 (fast: anchors, vertex contacts, grid), 4 or 6 (contact cache). RepairPass 0 (no
// seed) or 1..4 (start from Seed with some placements taken off). Settings.TimeLimitSeconds
// is this pass's own budget.
TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                              const TNestCancel& Cancel, const TNestProgress& Progress, int Variant,
                              TNestContactCache* Contacts, int RepairPass, const TNestResult& Seed,
                              const TNestPhaseProgress& PhaseProgress);
// The same pass on a job's shape library (built once for all runs of the job from the same
// parts and with the same rotation step and hole setting).
TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                              const TNestSettings& Settings, const TNestCancel& Cancel, const TNestProgress& Progress,
                              int Variant, TNestContactCache* Contacts, int RepairPass, const TNestResult& Seed,
                              const TNestPhaseProgress& PhaseProgress);

namespace nest_detail {

// The state of one pass and its candidate routines. Positions are bottom-left corners: where
// the lower-left corner of the rotated collision bounds goes on the sheet.
class TPlacementPass {
 public:
  TPlacementPass(const std::vector<TNestPart>& parts, const TNestShapes& shapes, const TNestSettings& settings,
                 const TNestCancel& cancel,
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
  void SeedRepair();
  void PlacePart(std::size_t position, std::size_t pending_count);
  void OfferVertexContacts();
  void GridSearch();
  void Commit();
  // Puts a part on the sheet; the contact cache sees it from then on.
  void AddPlaced(std::int32_t part, std::int32_t rotation, const TPointD& translation);
  bool OutsideRange(double x, double y) const;

  const std::vector<TNestPart>& FParts;
  const TNestShapes& FShapes;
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
  std::vector<double> FSortAreas;
  std::vector<std::int32_t> FOrder;
  std::vector<bool> FDrop;
  std::vector<std::int32_t> FPending;
  std::vector<std::int32_t> FMissing;

  TNestLayout FLayout;                  // the parts on the sheet, in placing order
  std::vector<TNestPlacement> FPlaced;  // part, angle and translation of each, for the contact cache
  double FUsedWidth = 0;
  double FUsedHeight = 0;

  std::int32_t FIndex = 0;
  std::int32_t FA = 0;
  const TNestShape* FShape = nullptr;  // the part at rotation FA
  TBoundsD FB;
  double FMaxX = 0;
  double FMaxY = 0;
  std::vector<TPointD> FCandidates;
  bool FFound = false;
  double FBestScore = 0;
  TPointD FBestTranslation;
  std::int32_t FBestRotation = 0;
  bool FStopSearch = false;
  bool FAnyLimited = false;
  double FAngleDeadline = 0;
  double FDetailDeadline = 0;
};

}  // namespace nest_detail
}  // namespace lumar
