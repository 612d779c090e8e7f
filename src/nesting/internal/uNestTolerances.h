#pragma once

// The tolerances of the nesting engine, each defined once with its reason. Lengths in mm.
// Where a test only asks whether two coordinates are the same point, it uses the geometry
// kernel's GeometryEpsilon (uNestTypes.h).

#include "nesting/uNestModels.h"

namespace lumar {

// Gap the audit demands between the outlines of two parts on one sheet: the clearance, and
// for each part the distance its flattened outline may lie from the drawn curve.
inline double AuditGap(const TNestSettings& Settings) { return Settings.Clearance + 2 * Settings.FlattenTolerance; }

// What the placement tests add to the audit's gap, so that a part placed where it just clears
// the test still clears the audit once its outline is moved and turned again.
inline constexpr double kTestGapMarginMM = 1e-5;

// Gap the placement pass and the improvement phase test between parts.
inline double WidenedGap(const TNestSettings& Settings) { return AuditGap(Settings) + kTestGapMarginMM; }

// The contact cache simplifies outlines by a candidate tolerance: coarse for the contact runs,
// fine for the repair run that rebuilds a sheet from a seed.
inline constexpr double kCoarseCandidateToleranceMM = 0.5;
inline constexpr double kFineCandidateToleranceMM = 0.1;

// What the contact cache adds beyond both simplifications: more than kTestGapMarginMM, so a
// candidate on its grown regions' boundary (rounded to the clipping grid) clears the pass's
// widened gap against the true outlines.
inline constexpr double kContactGapMarginMM = 1e-4;

// Gap the contact cache grows its forbidden regions by: wider than the pass's test gap by
// each outline's simplification.
inline double ContactGap(const TNestSettings& Settings, double CandidateToleranceMM) {
  return AuditGap(Settings) + 2 * CandidateToleranceMM + kContactGapMarginMM;
}

// Distance from the sheet edge a part's flattened outline keeps, so the drawn curve keeps the
// border gap.
inline double FlattenedBorder(const TNestSettings& Settings) { return Settings.BorderGap + Settings.FlattenTolerance; }

// A position's score must be lower by more than this to count as better: scores that differ
// only by rounding keep the position found first.
inline constexpr double kScoreTieTolerance = 1e-7;

// Layouts whose usage (percent) differ by no more than this are equally good on usage.
inline constexpr double kUsageTieTolerancePercent = 1e-7;

// Sheets whose used areas (mm²) differ by no more than this are equally full.
inline constexpr double kAreaTieToleranceMM2 = 1e-7;

}  // namespace lumar
