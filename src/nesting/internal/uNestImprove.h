#pragma once

// The improvement phase: after the placement runs, search for a better layout than the best
// one they found, until the time limit, the iteration budget, a layout at the proven
// shortest length or a cancel. Better means more parts placed, then a shorter used height
// (the sheet fills upwards), then a smaller used width.
//
// The search lets parts overlap and then pushes them apart (guided local search over an
// overlap measure): with every part placed it lowers the strip a little, moves the parts
// above the cut down, and separates them again; with parts left over it adds one and
// separates. Only layouts without any collision, each passing the result audit, are kept.
// Two search workers run side by side every round on their own copies of the layout and
// the better round wins, so the same seed and budget give the same layout on one thread or
// on many.

#include <vector>

#include "nesting/uNestModels.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {

// What the phase's layout is for: the job's answer is settled once the search ends (parts
// slid down and left into the slack the search leaves); the start of a further phase is not,
// so that phase goes on from the layout its search found.
enum class TImproveEnd { Answer, NextPhase };

// Start must be an audited layout of Parts under Settings. Returns the best layout found
// (Start itself when nothing better turned up) with Improvement filled in. Time comes from
// Clock, which the search's threads call too; the phase ends at Settings.TimeLimitSeconds.
// Cancel ends the phase with the best layout so far; it is polled on the calling thread.
TNestResult ImproveLayout(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                          const TNestSettings& Settings, const TNestResult& Start, const TNestJobOptions& Options,
                          const TNestClock& Clock, const TNestCancel& Cancel, TImproveEnd End = TImproveEnd::Answer);

}  // namespace lumar
