#pragma once

// The area a drawing fills, as a valid region. Designers draw outlines that cross or touch
// themselves (stars in one stroke, a circle closed through its centre), and sub-paths or group
// members that touch or overlap; a region cannot hold them as drawn, but the area they fill is
// defined by the fill rule. These functions compute that area through the clipping adapter.
//
// Where the filled area touches itself (star points meeting at a vertex, squares sharing a
// corner, contours within GeometryEpsilon), it is closed: grown by PinchClosingMM and shrunk
// back, with round joins. That bridges each contact; elsewhere the boundary stays within the
// arc tolerance (PinchClosingMM / 4) of where it was, and concave corners gain fillets of
// radius PinchClosingMM: far below any flattening tolerance. A sliver thinner than
// GeometryEpsilon, which the closing keeps, is left only by growing the area by
// PinchClosingMM without shrinking it back. Where the offset's own output touches itself, both
// are tried again at 1.5 and 2.5 times PinchClosingMM.

#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar {

// mm; ten times below the smallest flattening tolerance the settings accept.
inline constexpr double PinchClosingMM = 1e-3;

// The area Polygons fill by the non-zero or the even-odd rule, taken together, each polygon
// put on the clipping grid first. The polygons may cross, touch or run back over themselves
// and one another; Closed is not consulted. Vertices must be finite and within range
// (RequirePoint's errors otherwise). The result is empty when the outlines enclose no area.
// Raises EContourContact when even the grown area does not validate.
TPolygonRegion FilledArea(const std::vector<TPolygonD>& Polygons, bool NonZeroFill);

// Region with a band of PinchClosingMM on either side of every piece of Lines that lies
// farther than PinchClosingMM outside it, closed like the filled area. A line drawn where
// nothing is filled (a spike out of an outline and straight back, a sub-path enclosing no
// area) adds no area, while a cut along the drawing still follows it; with the band, the part
// holds all that is cut. A closed line includes its closing edge. Region itself when no line
// leaves it. Vertices must be finite and within range.
TPolygonRegion WithLinesOutside(const std::vector<TPolygonD>& Lines, const TPolygonRegion& Region);

// A ∪ B of two valid regions, closed where the union touches itself. A is rebuilt before B.
TPolygonRegion MergedRegions(const TPolygonRegion& A, const TPolygonRegion& B);

// The union of valid regions (built by BuildRegion, on the clipping grid) in one pass of the
// library, as it comes when it is valid; otherwise closed where it touches itself, and Closed
// set. Empty for none.
TPolygonRegion UnitedRegions(const std::vector<TPolygonRegion>& Regions, bool& Closed);

}  // namespace lumar
