#pragma once

// Layouts over several sheets: what each sheet holds. Every sheet is the job's SheetWidth ×
// SheetHeight with its own origin; a placement's Sheet says which one it lies on. The engine
// ranks such layouts by BetterSheetLayout (uNestRanking.h).

#include <cstdint>
#include <vector>

#include "nesting/uNestModels.h"

namespace lumar {

// Sheets the layout uses: one past the highest Sheet of its placements, at least 1.
std::int32_t SheetsUsed(const TNestResult& Layout);

// Net placed area on each sheet (mm²), indexed by sheet, SheetsUsed long.
std::vector<double> SheetAreas(const TNestResult& Layout);
// Net placed area of the sheet over its area, in percent.
double SheetUsagePercent(const TNestResult& Layout, std::int32_t Sheet);
// The largest MaxY of the placed regions on the sheet; 0 for an empty sheet.
double SheetUsedLength(const TNestResult& Layout, std::int32_t Sheet);
// Net placed area over the area of the sheets used, in percent: the layout's UsagePercent.
double LayoutUsagePercent(const TNestResult& Layout);

// The room between two sheets shown side by side (the export's frames, the preview): 5 % of the
// sheet's width, at least 20 mm.
double SheetSpacingMM(const TNestSettings& Settings);
// The width of Sheets sheets side by side with that room between them.
double SheetsSpanMM(const TNestSettings& Settings, std::int32_t Sheets);

// Whether the part cannot lie on an empty sheet at any rotation the job allows: its bounds,
// turned, are wider or taller than the sheet inside its border.
bool LargerThanSheet(const TNestPart& Part, const TNestSettings& Settings);

}  // namespace lumar
