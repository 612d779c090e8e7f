/*
 * Derives sheet figures from a finished layout, scanning its placements afresh on each call.
 * SheetsUsed supplies the count that sizes SheetAreas and scales the divisor in
 * LayoutUsagePercent. The spacing, span and fit functions need no layout, only the settings and,
 * for the fit, a part.
 */
#include "nesting/uNestSheets.h"

#include <algorithm>
#include <cmath>

#include "geometry/uPolygon.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar {

std::int32_t SheetsUsed(const TNestResult& Layout) {
  std::int32_t sheets = 1;
  for (const TNestPlacement& p : Layout.Placements) sheets = std::max(sheets, p.Sheet + 1);
  return sheets;
}

std::vector<double> SheetAreas(const TNestResult& Layout) {
  // SheetsUsed is above every placement's Sheet, so the indexing below stays in range provided no
  // Sheet is negative.
  std::vector<double> areas(static_cast<std::size_t>(SheetsUsed(Layout)), 0.0);
  for (const TNestPlacement& p : Layout.Placements) areas[static_cast<std::size_t>(p.Sheet)] += RegionArea(p.Geometry);
  return areas;
}

double SheetUsagePercent(const TNestResult& Layout, std::int32_t Sheet) {
  double area = 0;
  for (const TNestPlacement& p : Layout.Placements)
    if (p.Sheet == Sheet) area += RegionArea(p.Geometry);
  return 100 * area / (Layout.Settings.SheetWidth * Layout.Settings.SheetHeight);
}

double SheetUsedLength(const TNestResult& Layout, std::int32_t Sheet) {
  double length = 0;
  for (const TNestPlacement& p : Layout.Placements)
    if (p.Sheet == Sheet) length = std::max(length, RegionBounds(p.Geometry).MaxY);
  return length;
}

double LayoutUsagePercent(const TNestResult& Layout) {
  double area = 0;
  for (const TNestPlacement& p : Layout.Placements) area += RegionArea(p.Geometry);
  return 100 * area / (SheetsUsed(Layout) * Layout.Settings.SheetWidth * Layout.Settings.SheetHeight);
}

double SheetSpacingMM(const TNestSettings& Settings) { return std::max(20.0, 0.05 * Settings.SheetWidth); }

double SheetsSpanMM(const TNestSettings& Settings, std::int32_t Sheets) {
  if (Sheets <= 1) return Settings.SheetWidth;
  // With a width of 1000 the spacing is max(20, 50) = 50, so three sheets span 2 * 1050 + 1000 =
  // 3100.
  return (Sheets - 1) * (Settings.SheetWidth + SheetSpacingMM(Settings)) + Settings.SheetWidth;
}

bool LargerThanSheet(const TNestPart& Part, const TNestSettings& Settings) {
  const double width = Settings.SheetWidth - 2 * Settings.BorderGap;
  const double height = Settings.SheetHeight - 2 * Settings.BorderGap;
  // Rounding up covers a step that doesn't divide 360: a step of 100 gives 4 turns, 0 to 300. The
  // step must be positive.
  const auto turns = static_cast<std::int32_t>(std::ceil(360.0 / Settings.RotationStep));
  for (std::int32_t k = 0; k < turns; ++k) {
    if (!RotationAllowed(Part.Rotations, k * Settings.RotationStep)) continue;
    const TBoundsD b = RegionBounds(TransformRegion(Part.Geometry, k * Settings.RotationStep, TPointD{0, 0}));
    // One allowed rotation that fits settles it. The tolerance keeps rounding in the turned
    // coordinates from rejecting a part exactly as large as the usable area.
    if (b.MaxX - b.MinX <= width + 1e-9 && b.MaxY - b.MinY <= height + 1e-9) return false;
  }
  return true;
}

}  // namespace lumar
