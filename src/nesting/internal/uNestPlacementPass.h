#pragma once

// One greedy placement pass: the order of the parts, the repair seed, the sheets and the two
// sweeps over each part's rotations with their budgets. The search at one rotation is in
// uNestRotationSearch.h; the pass's entry points are in uNestPass.h.

#include <chrono>
#include <cstdint>
#include <vector>

#include "nesting/internal/uNestCellMemos.h"
#include "nesting/internal/uNestLayout.h"
#include "nesting/internal/uNestPass.h"
#include "nesting/internal/uNestPassVariant.h"
#include "nesting/internal/uNestPassWork.h"
#include "nesting/internal/uNestRotationSearch.h"
#include "nesting/internal/uNestShapes.h"
#include "nesting/uNestModels.h"

namespace lumar::nest_detail {

// What a pass is given by its job.
struct TPassJob {
  const std::vector<TNestPart>& Parts;
  const TNestShapes& Shapes;
  const TNestSettings& Settings;  // TimeLimitSeconds: the pass's own budget
  const TNestCancel& Cancel;
  const TNestProgress& Progress;
  const TNestPhaseProgress& PhaseProgress;
  const TPassClock& Clock;
};

class TPlacementPass {
 public:
  // RepairPass 0 (no seed) or 1..4: start from Seed with some of its placements taken off.
  TPlacementPass(const TPassJob& Job, TPassVariant Variant, TNestContactCache* Contacts, int RepairPass,
                 const TNestResult& Seed);
  TNestResult Run();
  // Work done so far, in nominal seconds.
  double Spent() const { return FWork.Seconds(); }

 private:
  struct TPartResult {
    TBestPosition Best;
    bool Limited = false;  // a budget cut the part's search short
  };

  void Prepare();
  void SeedRepair();
  // Places the pending parts on the open sheet (with one sheet, a second round for those left
  // out when the first placed any); FMissing receives those that stayed out, NeverFit those
  // that did not fit on the sheet while it was empty (only when the job may open more sheets).
  void FillSheet(std::vector<std::int32_t>& NeverFit);
  // Starts an empty sheet: the layout and everything the cell searches remember of it.
  void OpenSheet();
  TPartResult PlacePart(std::int32_t Part, std::size_t Position, std::size_t PendingCount);

  const std::vector<TNestPart>& FParts;
  const TNestShapes& FShapes;
  const TNestSettings FSettings;
  const TNestProgress& FProgress;
  const TNestPhaseProgress& FPhaseProgress;
  const TVariantRule& FVariant;
  TNestContactCache* FContacts;
  const int FRepairPass;
  const TNestResult& FSeed;
  const std::chrono::steady_clock::time_point FStart;

  TPassWork FWork;
  double FGap = 0;
  double FBorder = 0;
  std::vector<std::int32_t> FOrder;
  std::vector<std::int32_t> FPending;
  std::vector<std::int32_t> FMissing;
  bool FAnyLimited = false;

  TNestLayout FLayout;  // the parts on the open sheet, in placing order
  TCellMemos FMemos;
  TSearchScratch FScratch;
};

}  // namespace lumar::nest_detail
