/*
 * Turns parts with copy counts into a flat list with one entry per copy, and tells whether two
 * parts have identical contours. Counts are checked and totalled before anything is copied, so a
 * bad job throws without building a list.
 */
#include "nesting/uNestCopies.h"

#include <string>

namespace lumar {

const char* CopiesRangeText() { return "Adet 1 ile 10000 arasında bir tam sayı olmalı."; }

std::vector<TNestPart> ExpandCopies(const std::vector<TNestPart>& Parts) {
  std::int64_t total = 0;
  for (const TNestPart& part : Parts) {
    if (part.Copies < 1 || part.Copies > kMaxCopies) throw EGeometryError(CopiesRangeText());
    total += part.Copies;
  }
  if (total > kMaxJobParts)
    throw EGeometryError("Bir işte en çok " + std::to_string(kMaxJobParts) + " parça yerleştirilir.");
  // Each count is at least 1 here, so the total equals the number of parts only when every count
  // is 1; counts 2 and 1 give 3 against 2.
  if (total == static_cast<std::int64_t>(Parts.size())) return Parts;
  std::vector<TNestPart> copies;
  copies.reserve(static_cast<std::size_t>(total));
  for (const TNestPart& part : Parts) {
    for (std::int32_t k = 0; k < part.Copies; ++k) {
      copies.push_back(part);
      copies.back().Copies = 1;
    }
  }
  return copies;
}

bool SameDrawing(const TNestPart& A, const TNestPart& B) {
  const auto& a = A.Geometry.Contours;
  const auto& b = B.Geometry.Contours;
  if (a.size() != b.size()) return false;
  for (std::size_t c = 0; c < a.size(); ++c) {
    const auto& pa = a[c].Polygon.Points;
    const auto& pb = b[c].Polygon.Points;
    if (pa.size() != pb.size() || a[c].Polygon.Closed != b[c].Polygon.Closed || a[c].IsHole != b[c].IsHole ||
        a[c].Depth != b[c].Depth || a[c].ParentIndex != b[c].ParentIndex)
      return false;
    // Coordinates are compared exactly, without tolerance; the size check above keeps the index
    // valid for both.
    for (std::size_t i = 0; i < pa.size(); ++i)
      if (pa[i].X != pb[i].X || pa[i].Y != pb[i].Y) return false;
  }
  return true;
}

}  // namespace lumar
