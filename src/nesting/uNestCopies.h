#pragma once

// Copies of the parts a job needs. The user gives each part read from the drawing a number of
// copies; the engine sees every copy as a part of its own, so the audit checks each one and a
// layout counts them all. Copies keep their part's SourceIndex, which is how the export finds
// the drawing to duplicate and how a view finds the row of its part.

#include <cstdint>
#include <vector>

#include "nesting/uNestModels.h"

namespace lumar {

inline constexpr std::int32_t kMaxCopies = 10000;  // of one part
inline constexpr std::int32_t kMaxJobParts = 100000;  // copies of all parts together

// "Adet 1 ile 10000 arasında bir tam sayı olmalı.": a number of copies out of range.
const char* CopiesRangeText();

// The job's parts: each part of Parts Copies times in a row, in the order of Parts, every copy
// with Copies = 1. With every Copies at 1 the result is Parts itself. Raises EGeometryError
// with CopiesRangeText for a count below 1 or above kMaxCopies, and when the copies of all
// parts together exceed kMaxJobParts.
std::vector<TNestPart> ExpandCopies(const std::vector<TNestPart>& Parts);

// Whether two parts hold the same drawing, vertex for vertex (copies of one part do): the
// engine builds what it derives from a drawing once for such a run of parts.
bool SameDrawing(const TNestPart& A, const TNestPart& B);

}  // namespace lumar
