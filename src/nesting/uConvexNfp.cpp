#include "nesting/internal/uConvexNfp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumar {

namespace {

constexpr double kCollinearTurn = 1e-8;  // ConvexPath ignores smaller turns (mm²)
constexpr double kHullTurn = 1e-9;       // ConvexHullPath drops turns up to this
constexpr double kEdgeOrder = 1e-9;      // SumConvex treats smaller edge crosses as parallel

// A ring read counter-clockwise from its lowest point (smallest Y, then smallest X) without
// copying it; a clockwise ring is read backwards.
class TCcwWalk {
 public:
  explicit TCcwWalk(const TPathD& Path) : FPath(Path.data()), FCount(Path.size()), FReversed(Area(Path) < 0) {
    for (std::size_t k = 1; k < FCount; ++k) {
      const TPointD& p = Ccw(k);
      const TPointD& low = Ccw(FStart);
      if (p.Y < low.Y || (p.Y == low.Y && p.X < low.X)) FStart = k;
    }
  }

  std::size_t Count() const { return FCount; }

  // Offset < 2·Count: the walk passes its start at most once.
  const TPointD& At(std::size_t Offset) const {
    std::size_t k = FStart + Offset;
    if (k >= FCount) k -= FCount;
    return Ccw(k);
  }

 private:
  const TPointD& Ccw(std::size_t K) const { return FReversed ? FPath[FCount - 1 - K] : FPath[K]; }

  const TPointD* FPath;
  std::size_t FCount;
  bool FReversed;
  std::size_t FStart = 0;
};

}  // namespace

namespace nfp {

double Cross(const TPointD& A, const TPointD& B, const TPointD& C) {
  return (B.X - A.X) * (C.Y - B.Y) - (B.Y - A.Y) * (C.X - B.X);
}

}  // namespace nfp

bool ConvexPath(const TPathD& Path) {
  const std::size_t n = Path.size();
  if (n < 3) return false;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double c = nfp::Cross(Path[i], Path[(i + 1) % n], Path[(i + 2) % n]);
    if (std::fabs(c) < kCollinearTurn) continue;
    if (sign == 0) {
      sign = c > 0 ? 1 : -1;
    } else if (c * sign < 0) {
      return false;
    }
  }
  return sign != 0;
}

TPathD ConvexHullPath(const TPathD& Points) {
  const std::size_t n = Points.size();
  if (n < 3) return {};
  TPathD sorted(Points);
  std::sort(sorted.begin(), sorted.end(),
            [](const TPointD& a, const TPointD& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  TPathD hull(2 * n);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (k >= 2 && nfp::Cross(hull[k - 2], hull[k - 1], sorted[i]) <= kHullTurn) --k;
    hull[k++] = sorted[i];
  }
  const std::size_t lower = k + 1;
  for (std::size_t i = n - 1; i-- > 0;) {
    while (k >= lower && nfp::Cross(hull[k - 2], hull[k - 1], sorted[i]) <= kHullTurn) --k;
    hull[k++] = sorted[i];
  }
  if (k > 0) --k;  // the first point closed the upper chain
  hull.resize(k);
  return hull;
}

TPathsD PartitionConvex(const TPathsD& Paths) {
  if (std::all_of(Paths.begin(), Paths.end(), [](const TPathD& path) { return ConvexPath(path); })) return Paths;

  TPathsD pieces;
  if (Triangulate(Paths, 6, pieces, false) != trSuccess) return Paths;
  std::vector<double> areas(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const double a = Area(pieces[i]);
    if (a < 0) pieces[i] = ReversePath(pieces[i]);
    areas[i] = std::fabs(a);
  }

  // Two pieces merge exactly when their hull adds no area: their union is convex and they do
  // not overlap. Piece I keeps growing within one sweep.
  TPathD both;
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].empty()) continue;
      for (std::size_t j = i + 1; j < pieces.size(); ++j) {
        if (pieces[j].empty()) continue;
        both.assign(pieces[i].begin(), pieces[i].end());
        both.insert(both.end(), pieces[j].begin(), pieces[j].end());
        TPathD hull = ConvexHullPath(both);
        const double sum = areas[i] + areas[j];
        const double hull_area = std::fabs(Area(hull));
        if (std::fabs(hull_area - sum) <= std::max(sum * 1e-9, 1e-6)) {
          pieces[i] = std::move(hull);
          areas[i] = hull_area;
          pieces[j].clear();
          changed = true;
        }
      }
    }
  }
  std::erase_if(pieces, [](const TPathD& piece) { return piece.empty(); });

  double total = 0;
  for (const TPathD& piece : pieces) total += std::fabs(Area(piece));
  const double tolerance = std::max(total * 1e-8, 1e-5);
  if (std::fabs(total - std::fabs(Area(Paths))) > tolerance) return Paths;
  const TPathsD covered = Union(pieces, frNonZero, 6);
  if (std::fabs(Area(Xor(Paths, covered, frNonZero, 6))) > tolerance) return Paths;
  return pieces;
}

TPathD SumConvex(const TPathD& A, const TPathD& B) {
  if (A.size() < 3 || B.size() < 3) return {};
  const TCcwWalk a(A);
  const TCcwWalk b(B);
  const std::size_t na = a.Count();
  const std::size_t nb = b.Count();
  TPathD sum;
  sum.reserve(na + nb);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < na || j < nb) {
    const TPointD& pa = a.At(i);
    const TPointD& pb = b.At(j);
    sum.push_back(TPointD{pa.X + pb.X, pa.Y + pb.Y});
    if (i == na) {
      ++j;
      continue;
    }
    if (j == nb) {
      ++i;
      continue;
    }
    // Advance the polygon whose next edge turns less: edges are merged by direction.
    const TPointD& qa = a.At(i + 1);
    const TPointD& qb = b.At(j + 1);
    const double ea_x = qa.X - pa.X;
    const double ea_y = qa.Y - pa.Y;
    const double eb_x = qb.X - pb.X;
    const double eb_y = qb.Y - pb.Y;
    const double p = ea_x * eb_y - ea_y * eb_x;
    if (p > kEdgeOrder) {
      ++i;
    } else if (p < -kEdgeOrder) {
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  return sum;
}

}  // namespace lumar
