/*
 * Decides which of two layouts is better and scores single positions during placing. The number of
 * placed parts comes first in each layout comparison, and later criteria count only when the
 * earlier ones tie. Runs with more than one sheet allowed are compared by sheets used, then by the
 * length used on the last one.
 */
#include "nesting/internal/uNestRanking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/uPolygon.h"
#include "nesting/uNestSheets.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar {

namespace {

// Width times height of the rectangle from (0, 0) that holds every placed region.
double OccupiedArea(const TNestResult& layout) {
  double width = 0;
  double height = 0;
  for (const TNestPlacement& p : layout.Placements) {
    const TBoundsD b = RegionBounds(p.Geometry);
    width = std::max(width, b.MaxX);
    height = std::max(height, b.MaxY);
  }
  return width * height;
}

}  // namespace

bool BetterRunLayout(const TNestResult& Candidate, const TNestResult& Best) {
  if (Candidate.Settings.SheetLimit > 1) return BetterSheetLayout(Candidate, Best);
  if (Candidate.Placements.size() != Best.Placements.size()) return Candidate.Placements.size() > Best.Placements.size();
  if (Candidate.UsagePercent > Best.UsagePercent + kUsageTieTolerancePercent) return true;
  // Usage within the tolerance counts as a tie; only then does the smaller occupied rectangle
  // decide.
  if (std::fabs(Candidate.UsagePercent - Best.UsagePercent) > kUsageTieTolerancePercent) return false;
  return OccupiedArea(Candidate) < OccupiedArea(Best);
}

bool BetterSheetLayout(const TNestResult& Candidate, const TNestResult& Best) {
  if (Candidate.Placements.size() != Best.Placements.size()) return Candidate.Placements.size() > Best.Placements.size();
  const std::int32_t sheets = SheetsUsed(Candidate);
  if (sheets != SheetsUsed(Best)) return sheets < SheetsUsed(Best);
  const double length = SheetUsedLength(Candidate, sheets - 1);
  const double best_length = SheetUsedLength(Best, sheets - 1);
  if (std::fabs(length - best_length) > GeometryEpsilon) return length < best_length;
  const std::vector<double> areas = SheetAreas(Candidate);
  const std::vector<double> best_areas = SheetAreas(Best);
  // The first sheet whose area differs clearly decides, and the layout with more on it wins.
  for (std::size_t k = 0; k < areas.size(); ++k)
    if (std::fabs(areas[k] - best_areas[k]) > kAreaTieToleranceMM2) return areas[k] > best_areas[k];
  return false;
}

bool BetterStripLayout(const TStripMeasure& Candidate, const TStripMeasure& Best) {
  if (Candidate.Count != Best.Count) return Candidate.Count > Best.Count;
  return Candidate.Length < Best.Length - 1e-9 ||
         (Candidate.Length <= Best.Length + 1e-9 && Candidate.Width < Best.Width - 1e-9);
}

// Lower is better. On a sheet 1000 wide, one more unit of used height costs 1001, more than the
// whole width term can reach within the sheet, so height dominates. The tiny MinY and MinX terms
// separate positions that leave the used size equal, low before left.
double PositionScore(double UsedWidth, double UsedHeight, double SheetWidth, const TBoundsD& Part) {
  return std::max(UsedHeight, Part.MaxY) * (SheetWidth + 1) + std::max(UsedWidth, Part.MaxX) + Part.MinY * 1e-5 +
         Part.MinX * 1e-8;
}

}  // namespace lumar
