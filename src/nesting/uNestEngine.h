#pragma once

// The nesting engine's entry point. Pure and single-threaded: runs on the caller's thread,
// calls the callbacks there, and keeps nothing between calls.

#include <vector>

#include "nesting/uNestAudit.h"
#include "nesting/uNestModels.h"

namespace lumar {

// The best layout found within Settings.TimeLimitSeconds, over a fixed schedule of up to seven
// placement passes (fast, two contact runs, fine completion, three local repairs). Raises
// EGeometryError for invalid settings or parts and ENestCancelled when Cancel answers true;
// every returned layout has passed ValidateNestResult. With Settings.SheetLimit above 1 the
// parts fill up to that many sheets, one after the other: the runs without a seed (fast and
// the two contact runs) all run, the repair runs are left out, and the improvement phase
// works sheet by sheet (ImproveSheets).
TNestResult CalculateNest(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                          const TNestCancel& Cancel, const TNestProgress& Progress,
                          const TNestPhaseProgress& PhaseProgress);

// The same job with its options: when Options.Improve is set, the time left after the
// placement runs goes to the improvement phase (uNestImprove.h), which may also end the job
// early (a stall, an iteration budget) and turns a cancel during it into the best layout so
// far, with Improvement.Stop = isCancelled. Options.Improve = false is exactly the call above.
TNestResult CalculateNest(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                          const TNestJobOptions& Options, const TNestCancel& Cancel, const TNestProgress& Progress,
                          const TNestPhaseProgress& PhaseProgress);

// The largest MaxY over the placed regions (mm): how much of the sheet the layout uses, as
// the sheet fills upwards. 0 without placements.
double UsedHeight(const TNestResult& Layout);

}  // namespace lumar
