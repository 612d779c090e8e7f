/*
 * Checks single contours and assembles them into a nested region. ValidatePolygon judges one
 * polygon; BuildRegion runs it on each, then searches for contacts between contours, and only then
 * derives parents, depths and winding, since the nesting test relies on contours that neither
 * cross nor touch. Both contact searches feed edge boxes to the same sweep and keep the lowest
 * index pair, so the reported fault does not depend on the sweep's order. Faults leave as
 * exceptions, with no partial result.
 */
#include "geometry/uPolygonValidation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "geometry/uPolygon.h"

namespace lumar {

namespace {

// The pattern must hold exactly one %d, as the variadic call does not check it; text beyond 159
// bytes is cut off.
std::string Format(const char* pattern, int a) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, pattern, a);
  return buffer;
}

std::string Format(const char* pattern, int a, int b) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return buffer;
}

// Bounding box of one edge and where to find it again after sorting: Edge is the index of its
// start vertex, and the edge ends at the next vertex, wrapping to 0.
struct TEdgeRef {
  double MinX, MinY, MaxX, MaxY;
  std::int32_t Contour;
  std::int32_t Edge;
};

// Edges whose boxes are farther apart than this cannot come within GeometryEpsilon of each
// other, whatever the rounding of the distance; twice the tolerance keeps a safe margin.
constexpr double kSweepMargin = 2 * GeometryEpsilon;

TEdgeRef MakeEdgeRef(const TPointD& a, const TPointD& b, std::size_t contour, std::size_t edge) {
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y),
          static_cast<std::int32_t>(contour), static_cast<std::int32_t>(edge)};
}

// Calls visit(first, second) for every pair of edges whose boxes come within kSweepMargin of
// each other (sort and sweep along X). Pairs left out are provably apart, so a search for
// touching edges over the visited pairs finds exactly what testing every pair would find.
template <typename Visit>
void ForNearEdgePairs(std::vector<TEdgeRef>& edges, Visit visit) {
  // Reorders the caller's vector, so visit gets its pairs by position along X, not by edge or
  // contour index.
  std::sort(edges.begin(), edges.end(), [](const TEdgeRef& a, const TEdgeRef& b) { return a.MinX < b.MinX; });
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const TEdgeRef& a = edges[i];
    // Every later edge starts at least as far right, so the first one beyond the margin ends the
    // search for a.
    for (std::size_t j = i + 1; j < edges.size() && edges[j].MinX <= a.MaxX + kSweepMargin; ++j) {
      const TEdgeRef& b = edges[j];
      // Y is not sorted, so a miss here skips one pair and must not end the loop.
      if (a.MaxY + kSweepMargin < b.MinY || b.MaxY + kSweepMargin < a.MinY) continue;
      visit(a, b);
    }
  }
}

bool PointOutsideBounds(const TPointD& p, const TBoundsD& b) {
  return p.X < b.MinX || p.X > b.MaxX || p.Y < b.MinY || p.Y > b.MaxY;
}

}  // namespace

TPolygonD ValidatePolygon(const TPolygonD& Input) {
  if (!Input.Closed) throw EGeometryError("Açık eğri kapalı bir parça olarak kullanılamaz.");
  TPolygonD result{Input.Points, true};
  auto& p = result.Points;
  // Runs before any distance is computed, so the geometry below works on accepted coordinates
  // only.
  for (const TPointD& point : p) RequirePoint(point);

  std::size_t n = p.size();
  // Drops one closing duplicate: a square given as five points goes on with n = 4. A second
  // duplicate would remain and count as a zero-length edge.
  if (n > 1 && PointDistance(p[0], p[n - 1]) <= GeometryEpsilon) {
    p.pop_back();
    --n;
  }
  if (n < 3) throw EGeometryError("Kontur en az üç köşe içermelidir.");

  // For each edge the first later, non-adjacent edge it touches; faults are then reported in
  // the order of a plain loop over I (zero-length, fold-back, self-contact by ascending J).
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> first_contact(n, kNone);
  std::vector<TEdgeRef> edges(n);
  for (std::size_t i = 0; i < n; ++i) edges[i] = MakeEdgeRef(p[i], p[(i + 1) % n], 0, i);
  ForNearEdgePairs(edges, [&](const TEdgeRef& e1, const TEdgeRef& e2) {
    const std::size_t i = std::min(e1.Edge, e2.Edge);
    const std::size_t j = std::max(e1.Edge, e2.Edge);
    // Neighbouring edges share a vertex and would count as touching; with n = 4 the second test
    // catches the pair 0 and 3, as (3 + 1) % 4 = 0. The last test passes over a j that cannot
    // improve on the recorded one; kNone is larger than any j.
    if (j == i + 1 || (j + 1) % n == i || j >= first_contact[i]) return;
    if (SegmentDistance(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]) <= GeometryEpsilon) first_contact[i] = j;
  });

  for (std::size_t i = 0; i < n; ++i) {
    const TPointD& a = p[i];
    const TPointD& b = p[(i + 1) % n];
    const TPointD& c = p[(i + 2) % n];
    if (PointDistance(a, b) <= GeometryEpsilon) throw EContourContact(Format("Sıfır uzunluklu kenar: %d.", int(i)));

    // Cross divided by the longer length is how far the shorter edge strays sideways from the
    // longer one's line. For a (0,0), b (10,0), c (4,0), cross is 0 and dot is -60: a fold-back.
    // With c at (15,0) dot is 50, so a vertex on a straight run is accepted.
    const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
    const double dot = (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y);
    if (std::fabs(cross) <= std::max(PointDistance(a, b), PointDistance(b, c)) * GeometryEpsilon && dot < 0)
      throw EContourContact("Konturda geriye katlanan kenar var.");

    if (first_contact[i] != kNone)
      throw EContourContact(
          Format("Kontur kendiyle kesişiyor veya temas ediyor: kenar %d / %d.", int(i), int(first_contact[i])));
  }

  if (std::fabs(SignedPolygonArea(result)) <= GeometryEpsilon * GeometryEpsilon)
    throw EGeometryError("Konturun alanı sıfır veya sayısal toleransın altında.");
  return result;
}

TPolygonRegion BuildRegion(const std::vector<TPolygonD>& Polygons) {
  const std::size_t count = Polygons.size();
  TPolygonRegion region;
  region.Contours.resize(count);
  std::vector<double> areas(count);
  std::vector<TBoundsD> bounds(count);
  for (std::size_t i = 0; i < count; ++i) {
    TPolygonContour& contour = region.Contours[i];
    contour.Polygon = ValidatePolygon(Polygons[i]);
    contour.ParentIndex = -1;
    contour.Depth = 0;
    contour.IsHole = false;
    // Absolute, because the winding is still as given and a clockwise contour has a negative area.
    areas[i] = std::fabs(SignedPolygonArea(contour.Polygon));
    bounds[i] = PolygonBounds(contour.Polygon);
  }

  // The first touching pair of contours in (I, J) order, found over near edge pairs only.
  std::size_t edge_count = 0;
  for (const TPolygonContour& contour : region.Contours) edge_count += contour.Polygon.Points.size();
  std::vector<TEdgeRef> edges;
  edges.reserve(edge_count);
  for (std::size_t c = 0; c < count; ++c) {
    const auto& pts = region.Contours[c].Polygon.Points;
    for (std::size_t e = 0; e < pts.size(); ++e) edges.push_back(MakeEdgeRef(pts[e], pts[(e + 1) % pts.size()], c, e));
  }
  // count stands for "none found": it is above every contour index, so the first contact is
  // accepted.
  std::size_t touch_i = count;
  std::size_t touch_j = count;
  ForNearEdgePairs(edges, [&](const TEdgeRef& e1, const TEdgeRef& e2) {
    if (e1.Contour == e2.Contour) return;
    const TEdgeRef& lo = e1.Contour < e2.Contour ? e1 : e2;
    const TEdgeRef& hi = e1.Contour < e2.Contour ? e2 : e1;
    const std::size_t i = lo.Contour;
    const std::size_t j = hi.Contour;
    // Only an earlier pair is worth measuring: once (1, 3) is recorded, (1, 2) and (0, 5) are
    // still tested, (2, 3) is not.
    if (i > touch_i || (i == touch_i && j >= touch_j)) return;
    const auto& pi = region.Contours[i].Polygon.Points;
    const auto& pj = region.Contours[j].Polygon.Points;
    if (SegmentDistance(pi[lo.Edge], pi[(lo.Edge + 1) % pi.size()], pj[hi.Edge], pj[(hi.Edge + 1) % pj.size()]) <=
        GeometryEpsilon) {
      touch_i = i;
      touch_j = j;
    }
  });
  if (touch_i < count)
    throw EContourContact(Format("Konturlar kesişiyor veya temas ediyor: %d / %d.", int(touch_i), int(touch_j)));

  for (std::size_t i = 0; i < count; ++i) {
    double best_area = std::numeric_limits<double>::max();
    // One vertex is enough to place the whole contour, since no two contours meet by now.
    const TPointD first = region.Contours[i].Polygon.Points[0];
    for (std::size_t j = 0; j < count; ++j) {
      // A container must be strictly larger, and the smallest one is the direct parent. With areas
      // 100, 50 and 10 nested in each other, the contour of 10 ends with the one of 50, whichever
      // is met first.
      if (j == i || !(areas[j] > areas[i]) || !(areas[j] < best_area)) continue;
      if (PointOutsideBounds(first, bounds[j])) continue;  // cannot be inside contour j
      if (LocatePoint(first, region.Contours[j].Polygon) == plInside) {
        region.Contours[i].ParentIndex = static_cast<std::int32_t>(j);
        best_area = areas[j];
      }
    }
  }

  for (std::size_t i = 0; i < count; ++i) {
    std::size_t steps = 0;
    for (std::int32_t parent = region.Contours[i].ParentIndex; parent >= 0; parent = region.Contours[parent].ParentIndex) {
      // A chain without a loop visits each contour at most once, so more than count steps means a
      // cycle.
      if (++steps > count) throw EGeometryError("Döngüsel kontur topolojisi.");
    }
    region.Contours[i].Depth = static_cast<std::int32_t>(steps);
    // Odd depth is a hole: outer boundary 0, hole 1, island in it 2.
    region.Contours[i].IsHole = steps % 2 == 1;
  }

  for (TPolygonContour& contour : region.Contours) {
    // True for a counter-clockwise hole and for a clockwise outer contour, the two cases to turn
    // round. Reversal makes the former last vertex Points[0].
    if ((SignedPolygonArea(contour.Polygon) > 0) == contour.IsHole)
      std::reverse(contour.Polygon.Points.begin(), contour.Polygon.Points.end());
  }
  return region;
}

}  // namespace lumar
