#pragma once

// The nesting engine's entry point. Pure and single-threaded: runs on the caller's thread,
// calls the callbacks there, and keeps nothing between calls.

#include <vector>

#include "nesting/uNestAudit.h"
#include "nesting/uNestModels.h"
#include "nesting/uNestPass.h"

namespace lumar {

// The best layout found within Settings.TimeLimitSeconds, over a fixed schedule of up to seven
// placement passes (fast, two contact runs, fine completion, three local repairs). Raises
// EGeometryError for invalid settings or parts and ENestCancelled when Cancel answers true;
// every returned layout has passed ValidateNestResult.
TNestResult CalculateNest(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                          const TNestCancel& Cancel, const TNestProgress& Progress,
                          const TNestPhaseProgress& PhaseProgress);

}  // namespace lumar
