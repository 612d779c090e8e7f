#pragma once

// The improvement phase of a job on several sheets. The parts of the last sheet make a
// one-sheet job of their own, which the improvement phase (ImproveLayout) shortens: a shorter
// last sheet leaves a larger offcut. The other sheets stay as the placement runs filled them.

#include <vector>

#include "nesting/uNestModels.h"

namespace lumar {

// Start: an audited layout of Parts under Settings (SheetLimit above 1). Returns Start with its
// last sheet replaced by the best layout the phase found for it and Improvement filled in;
// the result is audited. The callbacks of Options see whole layouts: OnBetterLayout the
// other sheets with the better last sheet, OnImproveStatus the counts and usage of all sheets
// and the length of the last.
TNestResult ImproveLastSheet(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                             const TNestResult& Start, const TNestJobOptions& Options, const TNestClock& Clock,
                             const TNestCancel& Cancel);

}  // namespace lumar
