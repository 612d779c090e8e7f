#pragma once

// Whether a drawn outline encloses an area worth cutting, by the same rule for every format.

#include "formats/uDocumentScripts.h"

namespace lumar::formats {

// Whether a closed path encloses no area worth cutting: on average thinner than 1/10,000 of
// its length (a line or a curve drawn there and back, a sliver). The area of its control
// polygon, which holds the curve, clears most paths at once; where it says thin (a figure
// eight's lobes cancel in it as well), the area the flattened path fills by its rule decides.
bool EnclosesNoArea(const TArt& Path);

}  // namespace lumar::formats
