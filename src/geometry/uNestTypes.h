#pragma once

// Value types of the geometry kernel. All lengths are millimetres in doubles; the frame
// has Y up, so a positive signed area means counter-clockwise order.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/uExceptions.h"

namespace lumar {

// Two elements closer than or equal to this (mm) touch.
inline constexpr double GeometryEpsilon = 1e-7;
// Largest absolute coordinate (mm) the kernel accepts; also the limit of offsets and gaps.
inline constexpr double MaxGeometryCoordinate = 1000000.0;
// Decimal places kept when regions pass through the clipping library (a 1e-6 mm grid).
inline constexpr std::int8_t GeometryDecimalPrecision = 6;

struct TPointD {
  double X = 0;
  double Y = 0;
};

// A closed ring: edge i runs from Points[i] to Points[(i+1) mod n]; no closing duplicate
// is stored. Closed records what the source said; only validation looks at it.
struct TPolygonD {
  std::vector<TPointD> Points;
  bool Closed = false;
};

// Valid = false means empty bounds; the four numbers are then 0.
struct TBoundsD {
  double MinX = 0;
  double MinY = 0;
  double MaxX = 0;
  double MaxY = 0;
  bool Valid = false;
};

struct TPolygonContour {
  TPolygonD Polygon;
  std::int32_t ParentIndex = -1;  // smallest enclosing contour of the same region, -1 for none
  std::int32_t Depth = 0;         // number of contours enclosing this one
  bool IsHole = false;            // Depth is odd
};

// Contours that neither cross nor touch; material by the even-odd rule over all contours.
// Outer boundaries and islands run counter-clockwise, holes clockwise.
struct TPolygonRegion {
  std::vector<TPolygonContour> Contours;
};

enum TPointLocation : std::uint8_t { plOutside = 0, plInside = 1, plBoundary = 2 };

enum TCurveSegmentKind : std::uint8_t { skLine = 0, skCubic = 1 };

// A line runs from P0 to P3 (P1, P2 ignored); any other kind is a cubic Bezier.
struct TCurveSegment {
  TCurveSegmentKind Kind = skLine;
  TPointD P0;
  TPointD P1;
  TPointD P2;
  TPointD P3;
};

TPointD PointD(double X, double Y);
TPolygonD PolygonD(const std::vector<TPointD>& Points, bool Closed);

// Raises the error of a failed check; kept out of line so the checks below stay cheap.
[[noreturn]] void RaiseNotFinite(const char* Description);
[[noreturn]] void RaiseNotFinite(const std::string& Description);
[[noreturn]] void RaiseOutOfRange();

// Raises EGeometryError "<Description>: sonlu bir sayı gerekiyor." for NaN or infinities.
inline void RequireFinite(double Value, const char* Description) {
  if (!std::isfinite(Value)) [[unlikely]] RaiseNotFinite(Description);
}
inline void RequireFinite(double Value, const std::string& Description) {
  if (!std::isfinite(Value)) [[unlikely]] RaiseNotFinite(Description);
}

// Finite X then Y, then |X|, |Y| <= MaxGeometryCoordinate.
inline void RequirePoint(const TPointD& P) {
  RequireFinite(P.X, "X");
  RequireFinite(P.Y, "Y");
  if (std::fabs(P.X) > MaxGeometryCoordinate || std::fabs(P.Y) > MaxGeometryCoordinate) [[unlikely]]
    RaiseOutOfRange();
}

}  // namespace lumar
