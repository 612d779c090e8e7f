#pragma once

// Turns raw polygons into clean contours and regions with outer boundaries, holes and
// islands. Every shape that enters the engine passes through here.

#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar {

// A validated copy: closed, finite and in range, at least three vertices, no closing
// duplicate, no zero-length edge, no fold-back, no self-contact, non-zero area. The winding
// is kept as given. Raises EGeometryError on the first fault: EContourContact for a
// zero-length edge, a fold-back or self-contact.
TPolygonD ValidatePolygon(const TPolygonD& Input);

// Validates each polygon, rejects contours that cross or touch each other, derives parents,
// depths and hole flags, and normalises the winding (material CCW, holes CW). Contour i comes
// from polygon i. An empty list gives the empty region. Contours that touch raise
// EContourContact.
TPolygonRegion BuildRegion(const std::vector<TPolygonD>& Polygons);

}  // namespace lumar
