/*
 * Builders that let a nesting test state only the numbers it cares about: rectangles become a part
 * through BuildRegion, and a part list with its settings becomes a contact cache.
 */
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "geometry/GeometryFixtures.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/internal/uNestContacts.h"
#include "nesting/internal/uNestShapes.h"
#include "nesting/uNestModels.h"

namespace lumar::testing {

// Corners run counter-clockwise from (x, y) while w and h are positive: Box(4, 2, 1, 1) gives (1,
// 1), (5, 1), (5, 3), (1, 3).
inline TPolygonD Box(double w, double h, double x = 0, double y = 0) {
  return TPolygonD{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true};
}

inline TNestPart PartOf(const std::vector<TPolygonD>& polygons) {
  TNestPart part;
  part.Geometry = BuildRegion(polygons);
  return part;
}

// Fields not assigned here keep their defaults, so a change to DefaultNestSettings reaches these
// tests too.
inline TNestSettings SmallSheet(double w, double h) {
  TNestSettings s = DefaultNestSettings();
  s.SheetWidth = w;
  s.SheetHeight = h;
  s.BorderGap = 0;
  s.Clearance = 1;
  s.FlattenTolerance = 0.01;
  s.SearchStep = 1;
  s.TimeLimitSeconds = 5;
  return s;
}

// A contact cache of the parts, keyed on the forms of their shape library.
inline TNestContactCache ContactCacheOf(const std::vector<TNestPart>& parts, const TNestSettings& settings,
                                        double tolerance) {
  return TNestContactCache(parts, TNestShapes(parts, settings, nullptr), settings, tolerance);
}

}  // namespace lumar::testing
