/*
 * Supplies shared polygons, special floating-point values and exception helpers to the geometry
 * tests. The builders return closed polygons without repeating the first point.
 */
#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar::testing {

inline TPolygonD Rect(double x, double y, double w, double h) {
  return TPolygonD{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true};
}

inline TPolygonD Poly(std::vector<TPointD> points) { return TPolygonD{std::move(points), true}; }

inline const TPolygonD kLShape = Poly({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});

// A star with alternating radii around (cx, cy); counter-clockwise.
inline TPolygonD Star(int vertices, double inner, double outer, double cx = 0, double cy = 0) {
  // Vertex 0 lies at the inner radius. An even count is needed for the radii to alternate across
  // the closing edge too.
  TPolygonD p;
  p.Closed = true;
  for (int k = 0; k < vertices; ++k) {
    const double r = k % 2 == 0 ? inner : outer;
    const double a = 2 * M_PI * k / vertices;
    p.Points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// The message of the E that action raises, or "" when it raises none.
template <typename E, typename F>
std::string ErrorOf(F action) {
  // Exceptions of other types pass through to the test. An E with an empty message looks the same
  // as no exception.
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

template <typename F>
std::string GeometryErrorOf(F action) {
  return ErrorOf<EGeometryError>(action);
}

}  // namespace lumar::testing
