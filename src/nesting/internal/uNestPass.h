#pragma once

// One greedy placement pass and the candidate search inside it. The pass places the parts
// one after the other, each at the best-scoring feasible position over all its rotations,
// within its own budget, and returns an audited layout.
//
// Budgets count work, not seconds: every candidate offered, every position tested and every
// vertex of the contact regions adds to the pass's work, and a nominal rate turns it into
// "seconds", so the same job makes the same layout on any machine and under any load. The
// job's clock only stops a pass at the job's time limit.
// The pass is in uNestPlacementPass.h and its search at one rotation in uNestRotationSearch.h,
// inside the library.

#include <cstdint>
#include <vector>

#include "nesting/uNestModels.h"

namespace lumar {

class TNestContactCache;
class TNestShapes;

// Work units a pass counts per nominal second of its budget (see PassWork in the pass).
inline constexpr double PassWorkPerSecond = 1.0e6;

// The job's clock as a pass sees it: the pass stops at Deadline on Clock whatever its own
// budget. Work returns what the pass did, in nominal seconds.
struct TPassClock {
  TNestClock Clock;
  double Deadline = 0;
  double Work = 0;
};

// The order in which a pass places the parts and where it looks for their positions.
// Every variant places larger parts first, by its own measure of size.
enum class TPassVariant : std::uint8_t {
  Fast,            // anchors, vertex contacts and a grid, each part's detail search under a small
                   // budget; by area (gross when parts may go into holes)
  ContactsByArea,  // positions from the contact cache, any part may use the whole budget; by net
                   // area, shuffled by up to ±25 %
  ContactsByBox,   // the same, by the area of the bounds, shuffled by up to ±10 %
};

// RepairPass 0 (no seed) or 1..4 (start from Seed with some placements taken off); Contacts
// is needed by the variants that use the contact cache. Settings.TimeLimitSeconds is this
// pass's own budget, in nominal seconds of work and at most that many seconds.
TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                              const TNestCancel& Cancel, const TNestProgress& Progress, TPassVariant Variant,
                              TNestContactCache* Contacts, int RepairPass, const TNestResult& Seed,
                              const TNestPhaseProgress& PhaseProgress);
// The same pass on a job's shape library (built once for all runs of the job from the same
// parts and with the same rotation step and hole setting), under the job's clock.
TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                              const TNestSettings& Settings, const TNestCancel& Cancel, const TNestProgress& Progress,
                              TPassVariant Variant, TNestContactCache* Contacts, int RepairPass,
                              const TNestResult& Seed, const TNestPhaseProgress& PhaseProgress, TPassClock& Clock);

}  // namespace lumar
