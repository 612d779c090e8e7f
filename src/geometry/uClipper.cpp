#include "geometry/uClipper.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

namespace lumar {

namespace {

const char* const kLibraryFailure = "Geometri kütüphanesi işlemi başarısız oldu.";

[[noreturn]] void FailLibrary() { throw EGeometryError(kLibraryFailure); }

// Clipper 6.4.2 signals bad input and internal faults with clipperException, which derives
// from std::exception like everything else the library or the allocator can throw.
template <class TCall>
void RunLibrary(TCall&& Call) {
  bool succeeded = false;
  try {
    succeeded = Call();
  } catch (const std::exception&) {
    succeeded = false;
  }
  if (!succeeded) FailLibrary();
}

ClipperLib::Path ToClipper(const TPathD& Path, double Scale, double Limit) {
  ClipperLib::Path result;
  result.reserve(Path.size());
  for (const TPointD& p : Path)
    result.emplace_back(static_cast<ClipperLib::cInt>(ClipperRoundScaled(p.X, Scale, Limit)),
                        static_cast<ClipperLib::cInt>(ClipperRoundScaled(p.Y, Scale, Limit)));
  return result;
}

ClipperLib::Paths ToClipper(const TPathsD& Paths, double Scale, double Limit) {
  ClipperLib::Paths result;
  result.reserve(Paths.size());
  for (const TPathD& path : Paths) result.push_back(ToClipper(path, Scale, Limit));
  return result;
}

TPathsD FromClipper(const ClipperLib::Paths& Paths, double Scale) {
  const double inverse = 1.0 / Scale;
  TPathsD result;
  result.reserve(Paths.size());
  for (const ClipperLib::Path& path : Paths) {
    TPathD out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
      out.push_back(TPointD{static_cast<double>(p.X) * inverse, static_cast<double>(p.Y) * inverse});
    result.push_back(std::move(out));
  }
  return result;
}

ClipperLib::PolyFillType ToClipper(TFillRule FillRule) {
  return FillRule == frNonZero ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
}

ClipperLib::JoinType ToClipper(TJoinType JoinType) {
  switch (JoinType) {
    case jtSquare: return ClipperLib::jtSquare;
    case jtMiter: return ClipperLib::jtMiter;
    case jtRound: break;
  }
  return ClipperLib::jtRound;
}

TPathsD BooleanOp(ClipperLib::ClipType ClipType, const TPathsD& Subjects, const TPathsD* Clips,
                  TFillRule FillRule, int Precision) {
  const double scale = ClipperScale(Precision);
  const ClipperLib::Paths subjects = ToClipper(Subjects, scale, ClipperCoordinateLimit);
  const ClipperLib::Paths clips =
      Clips ? ToClipper(*Clips, scale, ClipperCoordinateLimit) : ClipperLib::Paths{};
  const ClipperLib::PolyFillType fill = ToClipper(FillRule);
  ClipperLib::Paths solution;
  RunLibrary([&] {
    ClipperLib::Clipper clipper;
    const bool subject_edges = clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    const bool clip_edges = clipper.AddPaths(clips, ClipperLib::ptClip, true);
    // Execute fails when every path was degenerate (no area); the result is then empty.
    if (!subject_edges && !clip_edges) return true;
    return clipper.Execute(ClipType, solution, fill, fill);
  });
  return FromClipper(solution, scale);
}

// Squared distance from P to the infinite line through A and B (0 when A = B), in the
// operand order Clipper2 uses, so ties at exactly epsilon resolve the same way.
double PerpendicularDistanceSquared(const TPointD& P, const TPointD& A, const TPointD& B) {
  const double a = P.X - A.X;
  const double b = P.Y - A.Y;
  const double c = B.X - A.X;
  const double d = B.Y - A.Y;
  if (c == 0 && d == 0) return 0;
  const double cross = a * d - c * b;
  return cross * cross / (c * c + d * d);
}

// Cyclic neighbours over the vertices not yet removed.
std::size_t NextKept(std::size_t Index, std::size_t High, const std::vector<bool>& Removed) {
  ++Index;
  while (Index <= High && Removed[Index]) ++Index;
  if (Index <= High) return Index;
  Index = 0;
  while (Removed[Index]) ++Index;
  return Index;
}

std::size_t PriorKept(std::size_t Index, std::size_t High, const std::vector<bool>& Removed) {
  Index = Index == 0 ? High : Index - 1;
  while (Index > 0 && Removed[Index]) --Index;
  if (!Removed[Index]) return Index;
  Index = High;
  while (Removed[Index]) --Index;
  return Index;
}

}  // namespace

double ClipperScale(int Precision) {
  if (Precision < -8 || Precision > 8) FailLibrary();
  double scale = 1.0;
  for (int i = 0; i < std::abs(Precision); ++i) scale *= 10.0;
  return Precision < 0 ? 1.0 / scale : scale;
}

double ClipperRoundScaled(double Value, double Scale, double Limit) {
  const double scaled = std::round(Value * Scale);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= Limit) FailLibrary();
  return scaled + 0.0;  // no negative zero on the grid
}

TPathsD Union(const TPathsD& Subjects, const TPathsD& Clips, TFillRule FillRule, int Precision) {
  return BooleanOp(ClipperLib::ctUnion, Subjects, &Clips, FillRule, Precision);
}

TPathsD Union(const TPathsD& Subjects, TFillRule FillRule, int Precision) {
  return BooleanOp(ClipperLib::ctUnion, Subjects, nullptr, FillRule, Precision);
}

TPathsD Intersect(const TPathsD& Subjects, const TPathsD& Clips, TFillRule FillRule, int Precision) {
  return BooleanOp(ClipperLib::ctIntersection, Subjects, &Clips, FillRule, Precision);
}

TPathsD Difference(const TPathsD& Subjects, const TPathsD& Clips, TFillRule FillRule, int Precision) {
  return BooleanOp(ClipperLib::ctDifference, Subjects, &Clips, FillRule, Precision);
}

TPathsD Xor(const TPathsD& Subjects, const TPathsD& Clips, TFillRule FillRule, int Precision) {
  return BooleanOp(ClipperLib::ctXor, Subjects, &Clips, FillRule, Precision);
}

TPathsD OpenLinesOutside(const TPathsD& Lines, const TPathsD& Clips, TFillRule FillRule, int Precision) {
  const double scale = ClipperScale(Precision);
  const ClipperLib::Paths lines = ToClipper(Lines, scale, ClipperCoordinateLimit);
  const ClipperLib::Paths clips = ToClipper(Clips, scale, ClipperCoordinateLimit);
  const ClipperLib::PolyFillType fill = ToClipper(FillRule);
  ClipperLib::Paths pieces;
  RunLibrary([&] {
    ClipperLib::Clipper clipper;
    bool any = false;
    for (const ClipperLib::Path& line : lines) any = clipper.AddPath(line, ClipperLib::ptSubject, false) || any;
    if (!any) return true;
    clipper.AddPaths(clips, ClipperLib::ptClip, true);
    // Open subjects come back only through a tree.
    ClipperLib::PolyTree tree;
    if (!clipper.Execute(ClipperLib::ctDifference, tree, fill, fill)) return false;
    ClipperLib::OpenPathsFromPolyTree(tree, pieces);
    return true;
  });
  return FromClipper(pieces, scale);
}

// Upper bound on the vertices a round join may spend on a full turn.
constexpr double kMaxArcStepsPerTurn = 200000;

TPathsD InflatePaths(const TPathsD& Paths, double Delta, TJoinType JoinType, TEndType EndType,
                     double MiterLimit, int Precision, double ArcTolerance) {
  if (!std::isfinite(Delta) || !std::isfinite(MiterLimit) || !std::isfinite(ArcTolerance)) FailLibrary();
  const double scale = ClipperScale(Precision);
  const double delta = Delta * scale;
  // Offset vertices lie within |delta|·2 of their source vertex (|delta|·MiterLimit for long
  // miters), and a negative offset adds a frame 10 units outside the bounds; all of it must
  // stay inside the range.
  const double reach_factor = JoinType == jtMiter ? std::max(MiterLimit, 2.0) : 2.0;
  const double reach = std::fabs(delta) * reach_factor + 64.0;
  if (!(reach < ClipperCoordinateLimit)) FailLibrary();
  const ClipperLib::Paths paths = ToClipper(Paths, scale, ClipperCoordinateLimit - reach);

  double arc = ArcTolerance > 0 ? std::min(ArcTolerance * scale, std::fabs(delta)) : 0.002 * std::fabs(delta);
  // Only Delta = 0 leaves arc at 0; the offset then returns the cleaned input and the
  // tolerance is unused, but the library wants a positive one.
  if (!(arc > 0)) arc = 0.25;
  // Round joins take pi / acos(1 − y/|delta|) steps per full turn, y being the arc tolerance
  // the library settles on (at most a quarter of |delta|). A tolerance tiny against the
  // distance would mean millions of vertices per corner: refuse it instead of running out of
  // time and memory.
  if (JoinType == jtRound && delta != 0) {
    const double y = std::min(arc, std::fabs(delta) * 0.25);
    const double steps = std::min(M_PI / std::acos(1 - y / std::fabs(delta)), std::fabs(delta) * M_PI);
    if (!(steps <= kMaxArcStepsPerTurn)) throw EGeometryError("Offset yay toleransı bu uzaklık için çok küçük; toleransı artırın.");
  }
  const ClipperLib::JoinType join = ToClipper(JoinType);
  static_cast<void>(EndType);  // etPolygon is the only end type: closed polygons

  ClipperLib::Paths solution;
  RunLibrary([&] {
    ClipperLib::ClipperOffset offset(MiterLimit, arc);
    offset.AddPaths(paths, join, ClipperLib::etClosedPolygon);
    offset.Execute(solution, delta);
    return true;
  });
  return FromClipper(solution, scale);
}

TPathsD MinkowskiSum(const TPathD& Pattern, const TPathD& Path, bool IsClosed, int Precision) {
  const double scale = ClipperScale(Precision);
  // The library adds pattern and path coordinates in int64 before its range check.
  const double limit = ClipperCoordinateLimit / 2;
  const ClipperLib::Path pattern = ToClipper(Pattern, scale, limit);
  const ClipperLib::Path path = ToClipper(Path, scale, limit);
  // The library indexes path[size − 1] unguarded for open paths.
  if (pattern.empty() || path.empty()) return {};
  ClipperLib::Paths solution;
  RunLibrary([&] {
    ClipperLib::MinkowskiSum(pattern, path, solution, IsClosed);
    return true;
  });
  return FromClipper(solution, scale);
}

TPathD SimplifyPath(const TPathD& Path, double Epsilon, bool IsClosed) {
  const std::size_t count = Path.size();
  if (count < 4) return Path;
  const std::size_t high = count - 1;
  const double epsilon_squared = Epsilon * Epsilon;

  std::vector<bool> removed(count, false);
  std::vector<double> distance(count);
  if (IsClosed) {
    distance[0] = PerpendicularDistanceSquared(Path[0], Path[high], Path[1]);
    distance[high] = PerpendicularDistanceSquared(Path[high], Path[0], Path[high - 1]);
  } else {
    distance[0] = std::numeric_limits<double>::max();
    distance[high] = std::numeric_limits<double>::max();
  }
  for (std::size_t i = 1; i < high; ++i)
    distance[i] = PerpendicularDistanceSquared(Path[i], Path[i - 1], Path[i + 1]);

  std::size_t current = 0;
  for (;;) {
    if (distance[current] > epsilon_squared) {
      const std::size_t start = current;
      do {
        current = NextKept(current, high, removed);
      } while (current != start && distance[current] > epsilon_squared);
      if (current == start) break;
    }

    std::size_t prior = PriorKept(current, high, removed);
    std::size_t next = NextKept(current, high, removed);
    if (next == prior) break;

    // Of the current vertex and its successor, the one nearer its line goes.
    std::size_t prior2;
    if (distance[next] < distance[current]) {
      prior2 = prior;
      prior = current;
      current = next;
      next = NextKept(next, high, removed);
    } else {
      prior2 = PriorKept(prior, high, removed);
    }

    removed[current] = true;
    current = next;
    next = NextKept(next, high, removed);

    if (IsClosed || (current != high && current != 0))
      distance[current] = PerpendicularDistanceSquared(Path[current], Path[prior], Path[next]);
    if (IsClosed || (prior != 0 && prior != high))
      distance[prior] = PerpendicularDistanceSquared(Path[prior], Path[prior2], Path[current]);
  }

  TPathD result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (!removed[i]) result.push_back(Path[i]);
  return result;
}

TPathD ScalePath(const TPathD& Path, double Scale) {
  TPathD result;
  result.reserve(Path.size());
  for (const TPointD& p : Path) result.push_back(TPointD{std::round(p.X * Scale), std::round(p.Y * Scale)});
  return result;
}

TPathD ScalePathD(const TPathD& Path, double Scale) {
  TPathD result;
  result.reserve(Path.size());
  for (const TPointD& p : Path) result.push_back(TPointD{p.X * Scale, p.Y * Scale});
  return result;
}

double Area(const TPathD& Path) {
  const std::size_t count = Path.size();
  if (count < 3) return 0;
  double sum = 0;
  const TPointD* prev = &Path[count - 1];
  for (const TPointD& cur : Path) {
    sum += (prev->Y + cur.Y) * (prev->X - cur.X);
    prev = &cur;
  }
  return sum * 0.5;
}

double Area(const TPathsD& Paths) {
  double sum = 0;
  for (const TPathD& path : Paths) sum += Area(path);
  return sum;
}

TPathD ReversePath(const TPathD& Path) { return TPathD(Path.rbegin(), Path.rend()); }

}  // namespace lumar
