#include "formats/dxf/uDxfCurves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace lumar::formats {
namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2;

TPointD Plus(const TPointD& P, const TPointD& Q) { return {P.X + Q.X, P.Y + Q.Y}; }
TPointD Minus(const TPointD& P, const TPointD& Q) { return {P.X - Q.X, P.Y - Q.Y}; }
TPointD Times(const TPointD& P, double F) { return {P.X * F, P.Y * F}; }
double Length(const TPointD& P) { return std::hypot(P.X, P.Y); }

TCurveSegment Cubic(const TPointD& P0, const TPointD& P1, const TPointD& P2, const TPointD& P3) {
  return {skCubic, P0, P1, P2, P3};
}

[[noreturn]] void RaiseBadSpline() { throw EGeometryError("DXF eğrisinin düğüm veya kontrol noktaları tutarsız."); }

// A parametric curve from T0 to T1 in pieces of at most a quarter turn of its parameter,
// each a cubic with the curve's end points and tangents.
template <typename Point, typename Tangent>
std::vector<TCurveSegment> ParametricSegments(double T0, double T1, Point At, Tangent Along) {
  // The small slack keeps rounding from adding a piece: a full turn gives 4, not 5. A sweep of 100
  // degrees gives 2 pieces of 50, and a zero sweep still gives one.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(T1 - T0) / kQuarterTurn - 1e-9)));
  const double step = (T1 - T0) / pieces;
  // Handle length as a fraction of the derivative that Along returns, about 0.5523 for a quarter
  // turn. A negative step makes it negative too, so clockwise sweeps need no separate case.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  std::vector<TCurveSegment> out;
  out.reserve(static_cast<std::size_t>(pieces));
  for (int i = 0; i < pieces; ++i) {
    const double a = T0 + step * i;
    // The last piece ends at T1 itself, so rounding in the steps can't move the curve's end.
    const double b = i + 1 == pieces ? T1 : a + step;
    const TPointD p0 = At(a), p3 = At(b);
    out.push_back(Cubic(p0, Plus(p0, Times(Along(a), k)), Minus(p3, Times(Along(b), k)), p3));
  }
  return out;
}

// The knot span of U in the domain: the last k in [Degree, Count - 1] with Knots[k] <= U.
std::size_t SpanOf(int Degree, const std::vector<double>& Knots, std::size_t Count, double U) {
  const auto after = std::upper_bound(Knots.begin() + Degree + 1, Knots.begin() + static_cast<std::ptrdiff_t>(Count), U);
  return static_cast<std::size_t>(after - Knots.begin()) - 1;
}

// The blossom (polar form) of the polynomial piece over knot span K (Knots[K] < Knots[K + 1])
// at the Degree arguments T: de Boor's algorithm with argument T[r - 1] at level r. The
// pieces' Bezier points are the blossoms at (a, a, a), (a, a, b), (a, b, b), (b, b, b).
TPointD Blossom(int Degree, const std::vector<double>& Knots, const std::vector<TPointD>& Controls, std::size_t K,
                const double* T) {
  const std::size_t p = static_cast<std::size_t>(Degree);
  TPointD d[4];
  for (std::size_t j = 0; j <= p; ++j) d[j] = Controls[K - p + j];
  for (std::size_t r = 1; r <= p; ++r) {
    for (std::size_t j = p; j >= r; --j) {
      const std::size_t i = K - p + j;
      const double a = (T[r - 1] - Knots[i]) / (Knots[i + p + 1 - r] - Knots[i]);
      d[j] = Plus(Times(d[j - 1], 1 - a), Times(d[j], a));
    }
  }
  return d[p];
}

// The point of a rational B-spline at U (de Boor on homogeneous coordinates).
TPointD RationalPoint(int Degree, const std::vector<double>& Knots, const std::vector<TPointD>& Controls,
                      const std::vector<double>& Weights, double U) {
  const int k = static_cast<int>(SpanOf(Degree, Knots, Controls.size(), U));
  double x[4], y[4], w[4];
  for (int j = 0; j <= Degree; ++j) {
    const std::size_t i = static_cast<std::size_t>(j + k - Degree);
    w[j] = Weights[i];
    x[j] = Controls[i].X * w[j];
    y[j] = Controls[i].Y * w[j];
  }
  for (int r = 1; r <= Degree; ++r) {
    for (int j = Degree; j >= r; --j) {
      const std::size_t i = static_cast<std::size_t>(j + k - Degree);
      const double span = Knots[i + static_cast<std::size_t>(Degree - r + 1)] - Knots[i];
      const double a = span > 0 ? (U - Knots[i]) / span : 0;
      x[j] = (1 - a) * x[j - 1] + a * x[j];
      y[j] = (1 - a) * y[j - 1] + a * y[j];
      w[j] = (1 - a) * w[j - 1] + a * w[j];
    }
  }
  if (!(w[Degree] > 0)) RaiseBadSpline();
  return {x[Degree] / w[Degree], y[Degree] / w[Degree]};
}

}  // namespace

// Composes the maps so that First acts first and this one second. Translation(10,
// 0).After(Scale(2, 2)) doubles and then shifts by 10; the other order shifts by 20.
TAffine TAffine::After(const TAffine& First) const {
  return {A * First.A + C * First.B, B * First.A + D * First.B, A * First.C + C * First.D,
          B * First.C + D * First.D, A * First.TX + C * First.TY + TX, B * First.TX + D * First.TY + TY};
}

TAffine TAffine::Translation(double X, double Y) { return {1, 0, 0, 1, X, Y}; }
TAffine TAffine::Rotation(double Radians) {
  const double c = std::cos(Radians), s = std::sin(Radians);
  return {c, s, -s, c, 0, 0};
}
TAffine TAffine::Scale(double X, double Y) { return {X, 0, 0, Y, 0, 0}; }

// An affine map of a Bezier curve is the curve of its mapped control points, so moving the four
// points is exact even for uneven scales and mirroring.
std::vector<TCurveSegment> Transformed(std::vector<TCurveSegment> Segments, const TAffine& Map) {
  for (TCurveSegment& s : Segments) {
    s.P0 = Map.Apply(s.P0);
    s.P1 = Map.Apply(s.P1);
    s.P2 = Map.Apply(s.P2);
    s.P3 = Map.Apply(s.P3);
  }
  return Segments;
}

// Both the segment order and the points inside each segment are turned round; doing only one would
// break the joins between neighbours.
std::vector<TCurveSegment> Reversed(const std::vector<TCurveSegment>& Segments) {
  std::vector<TCurveSegment> out(Segments.rbegin(), Segments.rend());
  for (TCurveSegment& s : out) {
    std::swap(s.P0, s.P3);
    std::swap(s.P1, s.P2);
  }
  return out;
}

// The end points double as control points, which lets Transformed and Reversed treat lines and
// cubics alike.
TCurveSegment LineSegment(const TPointD& From, const TPointD& To) { return {skLine, From, From, To, To}; }

// A positive sweep runs from +X towards +Y and a negative one the other way. The second lambda
// must stay the derivative of the first, because the handle lengths are scaled from it.
std::vector<TCurveSegment> ArcSegments(const TPointD& Center, double Radius, double StartRadians,
                                       double SweepRadians) {
  return ParametricSegments(
      StartRadians, StartRadians + SweepRadians,
      [&](double t) { return TPointD{Center.X + Radius * std::cos(t), Center.Y + Radius * std::sin(t)}; },
      [&](double t) { return TPointD{-Radius * std::sin(t), Radius * std::cos(t)}; });
}

std::vector<TCurveSegment> BulgeSegments(const TPointD& From, const TPointD& To, double Bulge) {
  const TPointD chord = Minus(To, From);
  const double length = Length(chord);
  // A straight edge or a zero chord would divide by zero below; it becomes a single line, of zero
  // length when the points coincide.
  if (std::fabs(Bulge) < 1e-12 || length == 0) return {LineSegment(From, To)};
  // The bulge is the tangent of a quarter of the sweep, its sign giving the direction. From (0,0)
  // to (2,0) with bulge 1, the sweep is half a turn, the radius 1, the offset 0 and the centre
  // (1,0).
  const double sweep = 4 * std::atan(Bulge);
  // The centre lies on the chord's perpendicular bisector, left of the chord for a
  // counter-clockwise arc of less than half a turn.
  const double radius = length / (2 * std::sin(std::fabs(sweep) / 2));
  const double offset = (length / 2) * (1 - Bulge * Bulge) / (2 * Bulge);
  const TPointD middle = Times(Plus(From, To), 0.5);
  const TPointD left{-chord.Y / length, chord.X / length};
  const TPointD center = Plus(middle, Times(left, offset));
  const double start = std::atan2(From.Y - center.Y, From.X - center.X);
  std::vector<TCurveSegment> out = ArcSegments(center, radius, start, sweep);
  out.front().P0 = From;  // exact end points, so that neighbours join without a gap
  out.back().P3 = To;
  return out;
}

double SweepEnd(double Start, double End) {
  constexpr double turn = 2 * std::numbers::pi;
  double sweep = End - Start;
  if (sweep <= 1e-12) {
    sweep = std::fmod(sweep, turn) + turn;
    if (sweep <= 1e-12) sweep += turn;
  }
  return Start + sweep;
}

std::vector<TCurveSegment> EllipseSegments(const TPointD& Center, const TPointD& Major, double Ratio,
                                           double StartParameter, double EndParameter) {
  const TPointD minor{-Major.Y * Ratio, Major.X * Ratio};
  return ParametricSegments(
      StartParameter, SweepEnd(StartParameter, EndParameter),
      [&](double t) { return Plus(Center, Plus(Times(Major, std::cos(t)), Times(minor, std::sin(t)))); },
      [&](double t) { return Plus(Times(Major, -std::sin(t)), Times(minor, std::cos(t))); });
}

std::vector<TCurveSegment> SplineSegments(int Degree, const std::vector<double>& Knots,
                                          const std::vector<TPointD>& Controls, const std::vector<double>& Weights,
                                          int SamplesPerSpan) {
  const int n = static_cast<int>(Controls.size());
  if (Degree < 1 || Degree > 3 || n <= Degree || Knots.size() != Controls.size() + static_cast<std::size_t>(Degree) + 1)
    RaiseBadSpline();
  for (std::size_t i = 1; i < Knots.size(); ++i)
    if (!(Knots[i] >= Knots[i - 1])) RaiseBadSpline();
  if (!Weights.empty() && Weights.size() != Controls.size()) RaiseBadSpline();
  const double first = Knots[static_cast<std::size_t>(Degree)];
  const double last = Knots[static_cast<std::size_t>(n)];
  if (!(last > first)) RaiseBadSpline();
  // The distinct knots of the domain, where pieces start and end.
  std::vector<double> breaks;
  for (int i = Degree; i <= n; ++i) {
    const double u = Knots[static_cast<std::size_t>(i)];
    if (breaks.empty() || u > breaks.back()) breaks.push_back(u);
  }

  const bool rational =
      !Weights.empty() && std::any_of(Weights.begin(), Weights.end(), [&](double w) { return w != Weights.front(); });
  std::vector<TCurveSegment> out;
  if (rational) {
    for (double w : Weights)
      if (!(w > 0)) RaiseBadSpline();
    TPointD previous = RationalPoint(Degree, Knots, Controls, Weights, first);
    for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
      for (int s = 1; s <= SamplesPerSpan; ++s) {
        const double u = s == SamplesPerSpan ? breaks[b + 1] : breaks[b] + (breaks[b + 1] - breaks[b]) * s / SamplesPerSpan;
        const TPointD p = RationalPoint(Degree, Knots, Controls, Weights, u);
        out.push_back(LineSegment(previous, p));
        previous = p;
      }
    }
    return out;
  }

  // Each non-empty span of the domain is one Bezier piece.
  for (std::size_t k = static_cast<std::size_t>(Degree); k < static_cast<std::size_t>(n); ++k) {
    const double a = Knots[k], b = Knots[k + 1];
    if (!(b > a)) continue;
    TPointD p[4];
    for (int j = 0; j <= Degree; ++j) {
      double t[3];
      for (int r = 0; r < Degree; ++r) t[r] = r < Degree - j ? a : b;
      p[j] = Blossom(Degree, Knots, Controls, k, t);
    }
    if (!out.empty()) p[0] = out.back().P3;  // exactly where the piece before ends
    if (Degree == 1) {
      out.push_back(LineSegment(p[0], p[1]));
    } else if (Degree == 2) {
      // The same quadratic as a cubic.
      out.push_back(Cubic(p[0], Plus(p[0], Times(Minus(p[1], p[0]), 2.0 / 3)), Plus(p[2], Times(Minus(p[1], p[2]), 2.0 / 3)),
                          p[2]));
    } else {
      out.push_back(Cubic(p[0], p[1], p[2], p[3]));
    }
  }
  return out;
}

namespace {

// The four cubic B-spline basis functions that may be non-zero at U in knot span K
// (Knots[K] <= U < Knots[K + 1], or U at the domain's end): N[K - 3 + j] = Values[j].
std::array<double, 4> LocalCubicBasis(const std::vector<double>& Knots, std::size_t K, double U) {
  std::array<double, 4> n{1, 0, 0, 0};
  double left[4], right[4];
  for (std::size_t j = 1; j <= 3; ++j) {
    left[j] = U - Knots[K + 1 - j];
    right[j] = Knots[K + j] - U;
    double saved = 0;
    for (std::size_t r = 0; r < j; ++r) {
      const double t = n[r] / (right[r + 1] + left[j - r]);
      n[r] = saved + right[r + 1] * t;
      saved = left[j - r] * t;
    }
    n[j] = saved;
  }
  return n;
}

// A tridiagonal system: row r holds Lower[r] x[r - 1] + Diagonal[r] x[r] + Upper[r] x[r + 1].
struct TTridiagonal {
  std::vector<double> Lower, Diagonal, Upper;
  std::vector<TPointD> Right;  // two right-hand sides (x and y)
};

// Solves it by elimination without pivoting (the Thomas algorithm): the interpolation rows
// are totally positive, and the end rows are eliminated by their neighbours. Raises
// EGeometryError for a vanishing pivot.
std::vector<TPointD> Solve(TTridiagonal S) {
  const std::size_t n = S.Diagonal.size();
  for (std::size_t r = 1; r < n; ++r) {
    if (!(std::fabs(S.Diagonal[r - 1]) >= 1e-14)) RaiseBadSpline();
    const double f = S.Lower[r] / S.Diagonal[r - 1];
    S.Diagonal[r] -= f * S.Upper[r - 1];
    S.Right[r] = Minus(S.Right[r], Times(S.Right[r - 1], f));
  }
  if (!(std::fabs(S.Diagonal[n - 1]) >= 1e-14)) RaiseBadSpline();
  std::vector<TPointD> x(n);
  for (std::size_t r = n; r-- > 0;) {
    const TPointD rest = r + 1 < n ? Minus(S.Right[r], Times(x[r + 1], S.Upper[r])) : S.Right[r];
    x[r] = Times(rest, 1 / S.Diagonal[r]);
  }
  return x;
}

double Cross(const TPointD& A, const TPointD& B) { return A.X * B.Y - A.Y * B.X; }

// The end tangents' directions from five points around each end, as CAD programs estimate
// them when the file stores none.
std::pair<TPointD, TPointD> EstimatedEndTangents(const std::vector<TPointD>& P) {
  const std::size_t n = P.size();
  // q[i + 1] = P[i] - P[i - 1] for i = 1 .. n - 1, extended linearly by two at each end.
  std::vector<TPointD> q(n + 3);
  for (std::size_t i = 1; i < n; ++i) q[i + 1] = Minus(P[i], P[i - 1]);
  const auto extend = [](const TPointD& A, const TPointD& B) { return Minus(Times(A, 2), B); };
  // Two points give one chord, and extending needs two, so the chord is repeated.
  if (n == 2) {
    q[1] = q[2];
    q[3] = q[2];
  } else {
    q[1] = extend(q[2], q[3]);
    q[n + 1] = extend(q[n], q[n - 1]);
  }
  q[0] = extend(q[1], q[2]);
  q[n + 2] = extend(q[n + 1], q[n]);
  // Blends the chords before and after the point, leaning towards the side that runs straighter,
  // and evenly when both are straight. For (0,0), (1,0), (2,1) the extended chord is (1,-1), the
  // weights are equal and the start tangent is (1,-0.5).
  const auto tangent = [&](std::size_t k) {  // at point k, with q shifted by one
    const double a = std::fabs(Cross(q[k], q[k + 1])), b = std::fabs(Cross(q[k + 2], q[k + 3]));
    const double alpha = a + b > 0 ? a / (a + b) : 0.5;
    return Plus(Times(q[k + 1], 1 - alpha), Times(q[k + 2], alpha));
  };
  return {tangent(0), tangent(n - 1)};
}

}  // namespace

std::vector<TCurveSegment> FitPointSegments(const std::vector<TPointD>& Points, const TPointD& StartTangent,
                                            const TPointD& EndTangent) {
  std::vector<TPointD> points;
  for (const TPointD& p : Points)
    if (points.empty() || Length(Minus(p, points.back())) > 0) points.push_back(p);
  const std::size_t count = points.size();
  if (count < 2) RaiseBadSpline();
  // Parameters by chord length, "natural" knots, and the first derivatives at both ends as two
  // more conditions: a cubic with count + 2 control points through every point.
  std::vector<double> t{0};
  for (std::size_t i = 1; i < count; ++i) t.push_back(t.back() + Length(Minus(points[i], points[i - 1])));
  const double total = t.back();
  for (double& u : t) u /= total;
  t.back() = 1;
  const std::size_t n = count - 1;
  std::vector<double> knots(4, 0.0);
  for (std::size_t i = 1; i < n; ++i) knots.push_back(t[i]);
  knots.insert(knots.end(), 4, 1.0);
  const std::size_t controls = n + 3;

  auto [start, end] = EstimatedEndTangents(points);
  if (Length(StartTangent) > 0) start = StartTangent;
  if (Length(EndTangent) > 0) end = EndTangent;
  const auto scaled = [&](const TPointD& V) { return Length(V) > 0 ? Times(V, total / Length(V)) : V; };

  // Rows: the first point, the start derivative, the inner points, the end derivative, the
  // last point. Point k lies in span k + 3, where only its basis functions k .. k + 2 are
  // non-zero: with the derivative rows among them, each row's columns are r - 1 .. r + 1.
  TTridiagonal system;
  system.Lower.assign(controls, 0.0);
  system.Diagonal.assign(controls, 0.0);
  system.Upper.assign(controls, 0.0);
  system.Right.assign(controls, {});
  const auto set = [&](std::size_t Row, std::size_t Column, double Value) {
    if (Column + 1 == Row) system.Lower[Row] = Value;
    else if (Column == Row) system.Diagonal[Row] = Value;
    else if (Column == Row + 1) system.Upper[Row] = Value;
    else if (Value != 0) RaiseBadSpline();  // knots too close to tell apart
  };
  const auto point_row = [&](std::size_t Row, std::size_t K, std::size_t Point) {
    const std::array<double, 4> basis = LocalCubicBasis(knots, K, t[Point]);
    for (std::size_t j = 0; j < 4; ++j) set(Row, K - 3 + j, basis[j]);
    system.Right[Row] = points[Point];
  };
  const std::size_t last_span = controls - 1;  // the domain's last non-empty span
  point_row(0, 3, 0);
  set(1, 0, -1);
  set(1, 1, 1);
  system.Right[1] = Times(scaled(start), knots[4] / 3);
  for (std::size_t k = 1; k + 1 < count; ++k) point_row(k + 1, std::min(k + 3, last_span), k);
  set(controls - 2, controls - 2, -1);
  set(controls - 2, controls - 1, 1);
  system.Right[controls - 2] = Times(scaled(end), (1 - knots[knots.size() - 5]) / 3);
  point_row(controls - 1, last_span, count - 1);
  return SplineSegments(3, knots, Solve(std::move(system)), {});
}

}  // namespace lumar::formats
