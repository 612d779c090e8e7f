#pragma once

#include <vector>

#include "nesting/uNestModels.h"

namespace lumar {

// True when the boxes are more than Gap apart along X or Y (strict); Valid is not consulted.
inline bool DisjointBounds(const TBoundsD& A, const TBoundsD& B, double Gap) {
  return B.MinX > A.MaxX + Gap || A.MinX > B.MaxX + Gap || B.MinY > A.MaxY + Gap || A.MinY > B.MaxY + Gap;
}

// Independent check of a finished layout against its parts and R.Settings: settings, every
// part exactly once (placed or unplaced), placed material rebuilt, equal (to 1e-6 mm) to the
// part turned by the placement's Angle (one its rotation rule allows) and moved by its
// Translation, on a sheet from 0 to
// SheetLimit − 1 and inside it less the border, no two placements on one sheet closer than
// Clearance + 2·FlattenTolerance. Raises
// EGeometryError with the first violation.
void ValidateNestResult(const std::vector<TNestPart>& Parts, const TNestResult& R);

}  // namespace lumar
