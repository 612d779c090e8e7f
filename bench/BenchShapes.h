#pragma once

// Shapes shared by the benchmarks: stars (many short edges, deep concave notches) and a
// gear outline made of cubic Bezier segments. Lengths in mm, Y up, counter-clockwise.

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar::bench {

// Vertex k (0 .. Count − 1) at angle 2πk/Count + Phase, radius Inner for even k and Outer
// for odd k, about (CX, CY). Count vertices make Count edges.
inline TPolygonD Star(int Count, double Inner, double Outer, double CX = 0, double CY = 0, double Phase = 0) {
  TPolygonD star;
  star.Closed = true;
  star.Points.reserve(static_cast<std::size_t>(Count));
  for (int k = 0; k < Count; ++k) {
    const double radius = k % 2 == 0 ? Inner : Outer;
    const double angle = 2 * std::numbers::pi * k / Count + Phase;
    star.Points.push_back(TPointD{CX + radius * std::cos(angle), CY + radius * std::sin(angle)});
  }
  return star;
}

// The 64-vertex star of the dense job (radius 90 on even, 100 on odd vertices).
inline TPolygonD DenseStar() { return Star(64, 90, 100); }

inline TPolygonD Rect(double W, double H, double X = 0, double Y = 0) {
  return TPolygonD{{{X, Y}, {X + W, Y}, {X + W, Y + H}, {X, Y + H}}, true};
}

// A closed gear outline about the origin: per tooth a root arc, a curved rising flank, a tip
// arc and a falling flank, each one cubic segment. Arcs use the usual 4/3·tan(θ/4) handles.
inline std::vector<TCurveSegment> GearCurve(int Teeth, double RootRadius, double TipRadius) {
  std::vector<TCurveSegment> segments;
  const double pitch = 2 * std::numbers::pi / Teeth;
  const auto polar = [](double r, double a) { return TPointD{r * std::cos(a), r * std::sin(a)}; };
  const auto arc = [&](double r, double a0, double a1) {
    const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4) * r;
    const TPointD p0 = polar(r, a0);
    const TPointD p3 = polar(r, a1);
    const TPointD p1{p0.X - k * std::sin(a0), p0.Y + k * std::cos(a0)};
    const TPointD p2{p3.X + k * std::sin(a1), p3.Y - k * std::cos(a1)};
    return TCurveSegment{skCubic, p0, p1, p2, p3};
  };
  const auto flank = [&](double r0, double a0, double r1, double a1) {
    const double rm = (r0 + r1) / 2;
    const double bulge = (a1 - a0) * 0.35;
    return TCurveSegment{skCubic, polar(r0, a0), polar(rm, a0 + bulge), polar(rm, a1 - bulge), polar(r1, a1)};
  };
  for (int t = 0; t < Teeth; ++t) {
    const double a = t * pitch;
    const double root_end = a + pitch * 0.30;
    const double tip_start = a + pitch * 0.45;
    const double tip_end = a + pitch * 0.75;
    const double next = a + pitch * 0.90;
    segments.push_back(arc(RootRadius, a, root_end));
    segments.push_back(flank(RootRadius, root_end, TipRadius, tip_start));
    segments.push_back(arc(TipRadius, tip_start, tip_end));
    segments.push_back(flank(TipRadius, tip_end, RootRadius, next));
    // Close the tooth on the root circle, so the next root arc starts where this one ends.
    segments.push_back(arc(RootRadius, next, a + pitch));
  }
  // The chain must close exactly: the last point is the first one.
  segments.back().P3 = segments.front().P0;
  return segments;
}

}  // namespace lumar::bench
