#pragma once

// The geometry of SVG documents: affine matrices and transform lists, lengths with units,
// path data and the basic shapes. Everything here is in an element's own user space, where
// y points down; the importer maps the result into document points (y up). Straight pieces
// are cubics whose handles sit on their end points, as Illustrator stores them.

#include <string>
#include <vector>

#include "geometry/uExceptions.h"

namespace lumar::formats {

// Anything in an SVG file that cannot be read or written; the message is the user's text.
class ESvgError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "ESvgError"; }
};

struct TSvgPoint {
  double X = 0;
  double Y = 0;
};

// x' = A x + C y + E, y' = B x + D y + F: SVG's matrix(a b c d e f) and Illustrator's
// [a, b, c, d, tx, ty].
struct TSvgMatrix {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

  TSvgPoint Apply(const TSvgPoint& P) const { return {A * P.X + C * P.Y + E, B * P.X + D * P.Y + F}; }
  // The map "Inner first, then this".
  TSvgMatrix Times(const TSvgMatrix& Inner) const;
  // Raises ESvgError when the matrix is singular.
  TSvgMatrix Inverse() const;
  // The largest factor by which the matrix stretches a length.
  double Stretch() const;
};

TSvgMatrix Translation(double Dx, double Dy);
TSvgMatrix Scaling(double Sx, double Sy);

// An SVG transform list ("translate(10 20) rotate(30)"); the empty text is the identity.
// Raises ESvgError for anything that is not a well-formed list.
TSvgMatrix ParseTransformList(const std::string& Text);

// Numbers separated by white space and/or one comma (points="…", viewBox="…").
std::vector<double> ParseNumberList(const std::string& Text);

// A length in user units (px: 96 per inch). Units: none, px, pt, pc, mm, cm, in, em (16 px),
// ex (8 px), and % of PercentBase. Raises ESvgError naming What.
double ParseLength(const std::string& Text, double PercentBase, const std::string& What);
// The same length in points (px at 0.75 pt); percentages are refused.
double ParseLengthPoints(const std::string& Text, const std::string& What);

struct TSvgCubic {
  TSvgPoint P0, P1, P2, P3;
};

// One sub-path: its segments run end to end from Segments[0].P0; a closed one ends where it
// started.
struct TSvgSubpath {
  std::vector<TSvgCubic> Segments;
  bool Closed = false;
};

// Path data (M L H V C S Q T A Z, absolute and relative). Quadratics become the cubics that
// trace exactly the same curve; arcs become cubics no farther than ArcTolerance (user units)
// from the true arc. Sub-paths without segments are dropped. A sub-path without Z that ends on
// its start point (as written: within 1e-9) is closed, as browsers fill it and a cutter cuts
// it. Raises ESvgError naming the character where reading stopped.
std::vector<TSvgSubpath> ParsePathData(const std::string& Data, double ArcTolerance);

// Basic shapes as closed sub-paths (rounded corners and ellipses as arcs within ArcTolerance).
TSvgSubpath RectanglePath(double X, double Y, double Width, double Height, double Rx, double Ry,
                          double ArcTolerance);
TSvgSubpath EllipsePath(double Cx, double Cy, double Rx, double Ry, double ArcTolerance);
// Straight segments through the points (x0 y0 x1 y1 …).
TSvgSubpath PolylinePath(const std::vector<double>& Coordinates, bool Closed);

}  // namespace lumar::formats
