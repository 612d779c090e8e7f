#pragma once

// The orders in which the engine ranks layouts and positions, one for each purpose, side by side.
//
// The driver and the improvement phase order layouts of one count differently. The first
// difference is needed: the driver's runs each place their own choice of parts, so two of its
// layouts with as many placements may hold different parts, and the one with more placed area
// comes first. The improvement phase keeps the parts of its best layout and at most adds one,
// so its layouts of one count hold the same parts and the same area; what its moves shorten is
// the used height of the strip, so height decides, then width. Where two of the driver's
// layouts also tie in area, it prefers the smaller occupied rectangle, where the improvement
// phase would prefer the shorter one: two answers to one rare case, kept as they are because
// making them one would change layouts.

#include <cstddef>

#include "geometry/uNestTypes.h"
#include "nesting/uNestModels.h"

namespace lumar {

// The driver's choice between the layouts of two runs of one job: Candidate is better than
// Best with more placements; with as many, with a UsagePercent higher by more than 1e-7; with
// the same usage within 1e-7, with a smaller occupied rectangle (from (0, 0) to the largest
// MaxX and MaxY of the placed regions). A job that may use several sheets ranks by
// BetterSheetLayout instead. The driver takes the first run's layout whatever it is.
bool BetterRunLayout(const TNestResult& Candidate, const TNestResult& Best);

// The ranking of layouts that may use several sheets: Candidate is better than Best with more
// placements; with as many, on fewer sheets; on as many, with a shorter used length of the
// last sheet (by more than 1e-7 mm), which leaves the largest offcut; with the same length,
// with more area on the first sheet where the two differ (by more than 1e-7 mm²).
bool BetterSheetLayout(const TNestResult& Candidate, const TNestResult& Best);

// What the improvement phase compares of a layout on one sheet: its placements, the largest
// MaxY and the largest MaxX of its placed regions (mm).
struct TStripMeasure {
  std::size_t Count;
  double Length;
  double Width;
};

// The improvement phase's choice: Candidate is better than Best with more placements; with as
// many, with a length shorter by more than 1e-9 mm; with the same length within 1e-9, with a
// width narrower by more than 1e-9 mm.
bool BetterStripLayout(const TStripMeasure& Candidate, const TStripMeasure& Best);

// The greedy pass's score of a position for a part (lower is better): the used height with
// the part there, then the used width, then the part's bottom, then its left side, each
// weighted to count far less than the one before it. UsedWidth and UsedHeight are the largest
// MaxX and MaxY before the part; Part is its bounds at the position.
double PositionScore(double UsedWidth, double UsedHeight, double SheetWidth, const TBoundsD& Part);

}  // namespace lumar
