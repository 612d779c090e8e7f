#pragma once

// The one adapter between Lumar and the clipping libraries (Clipper 6.4.2, CGAL). It offers
// Clipper2-style calls on double paths in millimetres. Every call scales by 10^precision,
// rounds halves away from zero to int64, computes, and scales back, so results lie on the
// 1e-6 mm grid. Library failures become EGeometryError. Nothing else includes Clipper or CGAL.

#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar {

// A closed ring without a repeated closing vertex; positive Area = counter-clockwise (Y up).
using TPathD = std::vector<TPointD>;
using TPathsD = std::vector<TPathD>;

enum TFillRule : std::uint8_t { frEvenOdd = 0, frNonZero = 1 };
enum TJoinType : std::uint8_t { jtSquare = 0, jtRound = 1, jtMiter = 2 };
enum TEndType : std::uint8_t { etPolygon = 0 };
enum TTriangulateResult : std::uint8_t { trSuccess = 0, trFail = 1, trPathsIntersect = 2 };

// Outer contours come back counter-clockwise, holes clockwise.
TPathsD Union(const TPathsD& Subjects, const TPathsD& Clips, TFillRule FillRule, int Precision = 6);
TPathsD Union(const TPathsD& Subjects, TFillRule FillRule, int Precision = 6);
TPathsD Intersect(const TPathsD& Subjects, const TPathsD& Clips, TFillRule FillRule, int Precision = 6);
TPathsD Difference(const TPathsD& Subjects, const TPathsD& Clips, TFillRule FillRule, int Precision = 6);
TPathsD Xor(const TPathsD& Subjects, const TPathsD& Clips, TFillRule FillRule, int Precision = 6);

// The pieces of the open polylines Lines that lie outside the area Clips fill, as open
// polylines (each from one end to the other; a closed line repeats its first point last).
TPathsD OpenLinesOutside(const TPathsD& Lines, const TPathsD& Clips, TFillRule FillRule, int Precision = 6);

// Delta and ArcTolerance in mm; ArcTolerance <= 0 means 0.2 % of |Delta|.
TPathsD InflatePaths(const TPathsD& Paths, double Delta, TJoinType JoinType, TEndType EndType,
                     double MiterLimit = 2.0, int Precision = 6, double ArcTolerance = 0.0);

// Union (non-zero) of one quadrilateral per pair of edges: a swept band.
TPathsD MinkowskiSum(const TPathD& Pattern, const TPathD& Path, bool IsClosed, int Precision = 6);

// Greedy removal of vertices within Epsilon of the line through their neighbours
// (Clipper2's algorithm); works on the doubles as given.
TPathD SimplifyPath(const TPathD& Path, double Epsilon, bool IsClosed = true);

// Scales and rounds each coordinate to an integer value (half away from zero).
TPathD ScalePath(const TPathD& Path, double Scale);
// Scales without rounding.
TPathD ScalePathD(const TPathD& Path, double Scale);

double Area(const TPathD& Path);
double Area(const TPathsD& Paths);
TPathD ReversePath(const TPathD& Path);

// Constrained triangulation of a region (outer rings and holes, even-odd nesting) on the
// 10^-Precision grid. On trSuccess, Triangles cover exactly the material without overlap,
// each counter-clockwise; crossing rings give trPathsIntersect, rings that collapse below
// three points give trFail. Non-finite or out-of-range coordinates raise EGeometryError as in
// every other call. The triangulation is always constrained Delaunay; UseDelaunay is accepted
// for the Clipper2-style signature and changes nothing.
TTriangulateResult Triangulate(const TPathsD& Paths, int Precision, TPathsD& Triangles, bool UseDelaunay = false);

// Shared by the adapter's calls: 10^Precision for Precision in [-8, 8], else EGeometryError.
double ClipperScale(int Precision);
// Value·Scale rounded half away from zero; raises EGeometryError when the result is not finite
// or its magnitude reaches Limit (in scaled units).
double ClipperRoundScaled(double Value, double Scale, double Limit);
// Largest magnitude (exclusive) Clipper 6.4.2 accepts in scaled units: 2^62.
inline constexpr double ClipperCoordinateLimit = 4611686018427387904.0;

}  // namespace lumar
