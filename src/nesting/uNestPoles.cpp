/*
 * Fills a polygon region with a few large circles that do not overlap, found greedily.
 * ComputePoles asks LargestCircle for one circle at a time, and each circle found lowers the
 * clearance that the next search sees. The distance to the boundary gets its sign from an even-odd
 * count over all contours together, so a hole counts as outside whatever its winding.
 */
#include "nesting/internal/uNestPoles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <queue>

#include "geometry/uPolygon.h"
#include "nesting/uNestModels.h"

namespace lumar {

namespace {

// A square cell of the search: the value at its centre and the most any point in it can have
// (the value is 1-Lipschitz, so it grows by at most the half-diagonal).
struct TCell {
  TPointD Center;
  double Half = 0;
  double Value = 0;
  double Potential = 0;
};

// std::priority_queue puts the greatest element on top, so comparing by Potential yields the most
// promising cell first.
struct TLowerPotential {
  bool operator()(const TCell& a, const TCell& b) const { return a.Potential < b.Potential; }
};

// Distance to the boundary, and to the earlier poles' circles, positive where a new pole's
// centre may go.
double Clearance(const TPointD& p, const TPolygonRegion& region, const std::vector<TPole>& poles) {
  double value = SignedBoundaryDistance(p, region);
  for (const TPole& pole : poles) value = std::min(value, PointDistance(p, pole.Center) - pole.Radius);
  return value;
}

// The largest circle of the material outside the earlier poles, by a best-first search
// over square cells (the polylabel method).
TPole LargestCircle(const TPolygonRegion& region, const TBoundsD& bounds, const std::vector<TPole>& poles,
                    double precision) {
  const double width = bounds.MaxX - bounds.MinX;
  const double height = bounds.MaxY - bounds.MinY;
  // The floor of 1/256 of the longer side keeps slender regions affordable: 1000 by 2 starts with
  // 256 cells of about 3.9 instead of 8000 cells of 0.5.
  const double cell_size = std::max({std::min(width, height) / 4, std::max(width, height) / 256, precision});
  std::priority_queue<TCell, std::vector<TCell>, TLowerPotential> queue;
  const auto push = [&](const TPointD& center, double half) {
    const double value = Clearance(center, region, poles);
    queue.push(TCell{center, half, value, value + half * std::numbers::sqrt2});
  };
  for (double x = bounds.MinX; x < bounds.MaxX; x += cell_size)
    for (double y = bounds.MinY; y < bounds.MaxY; y += cell_size)
      push(TPointD{x + cell_size / 2, y + cell_size / 2}, cell_size / 2);

  TCell best{TPointD{(bounds.MinX + bounds.MaxX) / 2, (bounds.MinY + bounds.MaxY) / 2}, 0, 0, 0};
  best.Value = Clearance(best.Center, region, poles);
  while (!queue.empty()) {
    const TCell cell = queue.top();
    queue.pop();
    if (cell.Value > best.Value) best = cell;
    // A cell that cannot beat the best by more than precision is dropped unsplit. No cell's Value
    // exceeds the best here, so one whose half-diagonal is within precision always goes, which
    // bounds the splitting.
    if (cell.Potential - best.Value <= precision) continue;
    const double h = cell.Half / 2;
    push(TPointD{cell.Center.X - h, cell.Center.Y - h}, h);
    push(TPointD{cell.Center.X + h, cell.Center.Y - h}, h);
    push(TPointD{cell.Center.X - h, cell.Center.Y + h}, h);
    push(TPointD{cell.Center.X + h, cell.Center.Y + h}, h);
  }
  // Where no free point was found the radius becomes 0, and ComputePoles stops on that.
  return TPole{best.Center, std::max(best.Value, 0.0)};
}

}  // namespace

double SignedBoundaryDistance(const TPointD& P, const TPolygonRegion& Region) {
  double distance = std::numeric_limits<double>::max();
  bool inside = false;
  for (const TPolygonContour& contour : Region.Contours) {
    const auto& points = contour.Polygon.Points;
    const std::size_t n = points.size();
    // j starts at the last point, so the closing edge is included; an empty contour never enters
    // the loop.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const TPointD& a = points[j];
      const TPointD& b = points[i];
      // The strict comparison on one side counts a vertex level with P once, and it skips
      // horizontal edges, whose division would be by zero.
      if ((a.Y > P.Y) != (b.Y > P.Y) && P.X < (b.X - a.X) * (P.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
      distance = std::min(distance, PointSegmentDistance(P, a, b));
    }
  }
  return inside ? distance : -distance;
}

std::vector<TPole> ComputePoles(const TPolygonRegion& Region, const TPoleLimits& Limits) {
  std::vector<TPole> poles;
  const TBoundsD bounds = RegionBounds(Region);
  if (!bounds.Valid) return poles;
  const double area = RegionArea(Region);
  if (!(area > 0)) return poles;
  const double precision = 0.005 * std::min(bounds.MaxX - bounds.MinX, bounds.MaxY - bounds.MinY);
  double covered = 0;
  while (static_cast<int>(poles.size()) < Limits.MaxCount) {
    const TPole pole = LargestCircle(Region, bounds, poles, std::max(precision, 1e-6));
    if (pole.Radius <= 0) break;
    // The first pole is kept whatever its size; later ones are measured against it, and the search
    // ends at the first that is too small.
    if (!poles.empty() && pole.Radius < Limits.SmallestRatio * poles.front().Radius) break;
    poles.push_back(pole);
    covered += std::numbers::pi * pole.Radius * pole.Radius;
    if (static_cast<int>(poles.size()) >= Limits.CountForCoverage && covered >= Limits.Coverage * area) break;
  }
  return poles;
}

}  // namespace lumar
