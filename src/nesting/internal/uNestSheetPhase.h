#pragma once

// The improvement phase of a job on several sheets, built from the one-sheet phase
// (ImproveLayout) on single sheets. First it empties the last sheet into the others: each
// earlier sheet in turn becomes a one-sheet job of its own parts with the last sheet's parts
// left over, which the phase tries to add; what it adds moves over, the rest stays where it
// lay. A last sheet emptied so is one sheet fewer. Then the phase shortens what is left on the
// last sheet, which leaves the largest offcut. Three quarters of the time (of the rounds, with
// a round budget) go to the first part, shared fairly among the earlier sheets, the rest to
// the last sheet.

#include <vector>

#include "nesting/uNestModels.h"

namespace lumar {

// Start: an audited layout of Parts under Settings (SheetLimit above 1). Returns the best
// layout found (by BetterSheetLayout), audited, with Improvement summing the rounds of all
// single-sheet phases. The callbacks of Options see whole layouts: OnBetterLayout every sheet,
// OnImproveStatus the counts and usage of all sheets, the length of the last and in Sheet the
// sheet being worked on. A cancel ends the phase with the best layout so far (isCancelled).
TNestResult ImproveSheets(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                          const TNestResult& Start, const TNestJobOptions& Options, const TNestClock& Clock,
                          const TNestCancel& Cancel);

}  // namespace lumar
