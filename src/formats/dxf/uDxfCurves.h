#pragma once

// The curves of DXF entities as lines and cubic Bezier segments, in the drawing's own units.
// Circular and elliptical arcs become cubics of at most a quarter turn each (radial error
// below 3e-4 of the radius); B-splines of degree 1 to 3 become their exact Bezier pieces.

#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar::formats {

// x' = A x + C y + TX, y' = B x + D y + TY.
struct TAffine {
  double A = 1, B = 0, C = 0, D = 1, TX = 0, TY = 0;

  TPointD Apply(const TPointD& P) const { return {A * P.X + C * P.Y + TX, B * P.X + D * P.Y + TY}; }
  // This after First.
  TAffine After(const TAffine& First) const;
  static TAffine Translation(double X, double Y);
  static TAffine Rotation(double Radians);
  static TAffine Scale(double X, double Y);
};

std::vector<TCurveSegment> Transformed(std::vector<TCurveSegment> Segments, const TAffine& Map);

// The same curve run the other way.
std::vector<TCurveSegment> Reversed(const std::vector<TCurveSegment>& Segments);

TCurveSegment LineSegment(const TPointD& From, const TPointD& To);

// Counter-clockwise for a positive sweep, clockwise for a negative one.
std::vector<TCurveSegment> ArcSegments(const TPointD& Center, double Radius, double StartRadians,
                                       double SweepRadians);

// A polyline segment with a bulge: the tangent of a quarter of the arc's included angle,
// positive counter-clockwise; 0 is a straight line.
std::vector<TCurveSegment> BulgeSegments(const TPointD& From, const TPointD& To, double Bulge);

// Where a counter-clockwise sweep from Start to End ends: End itself when it lies beyond
// Start, else End moved forward by whole turns (at most one turn beyond Start).
double SweepEnd(double Start, double End);

// P(t) = Center + Major cos t + Minor sin t, Minor = Ratio times Major turned a quarter
// counter-clockwise, for t from StartParameter to EndParameter (counter-clockwise).
std::vector<TCurveSegment> EllipseSegments(const TPointD& Center, const TPointD& Major, double Ratio,
                                           double StartParameter, double EndParameter);

// Lines per knot span that follow a rational spline.
inline constexpr int kRationalSamplesPerSpan = 16;

// A B-spline of Degree 1 to 3 over Knots (Controls.size() + Degree + 1 of them) on its
// domain [Knots[Degree], Knots[Controls.size()]]. Weights: empty or all equal for a
// polynomial spline; otherwise the rational curve is followed by short lines, SamplesPerSpan
// per knot span. Raises EGeometryError for inconsistent data.
std::vector<TCurveSegment> SplineSegments(int Degree, const std::vector<double>& Knots,
                                          const std::vector<TPointD>& Controls, const std::vector<double>& Weights,
                                          int SamplesPerSpan = kRationalSamplesPerSpan);

// The curve CAD programs draw through fit points when a SPLINE stores no control points: a
// cubic B-spline through every point, parameters by chord length, with the given first
// derivatives' directions at the ends (estimated from five points at each end when zero).
std::vector<TCurveSegment> FitPointSegments(const std::vector<TPointD>& Points, const TPointD& StartTangent = {},
                                            const TPointD& EndTangent = {});

}  // namespace lumar::formats
