/*
 * Decides whether two regions touch, overlap or come closer than a gap, and measures the distance
 * between their boundaries. The index flattens a region's edges into a tree of bounding boxes;
 * queries start at node 0, drop branches whose boxes miss the query, and run exact tests on the
 * edges that remain. The collision tests compare edges first and settle containment afterwards
 * from single vertices, which is sufficient because by then no edges have met.
 * ValidatedRegionsCollide applies the same rule without a tree, and RegionsCollide puts input
 * checks and a rebuild in front of it.
 */
#include "geometry/uPolygonCollision.h"

#include <algorithm>
#include <limits>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {

namespace {

// A query rectangle without the Valid flag of TBoundsD, so it has no empty state.
struct TBox {
  double MinX, MinY, MaxX, MaxY;
};

// Box of the edge pq grown by limit on all sides. An edge whose own box misses it is farther than
// limit from pq, so it can be skipped. Callers pass the larger of the gap and GeometryEpsilon,
// because with a gap of 0 touching edges must still be found.
TBox QueryBox(const TPointD& p, const TPointD& q, double limit) {
  return {std::min(p.X, q.X) - limit, std::min(p.Y, q.Y) - limit, std::max(p.X, q.X) + limit,
          std::max(p.Y, q.Y) + limit};
}

// Boxes that merely touch are not separated.
inline bool Separated(const TBoundsD& b, const TBox& q) {
  return b.MaxX < q.MinX || b.MinX > q.MaxX || b.MaxY < q.MinY || b.MinY > q.MaxY;
}

// The tolerance works in favour of parts placed exactly at the gap: with gap 5, a distance of 5 or
// 4.99999995 passes, while 4.9 collides. The first condition reports touching edges even when the
// gap is 0.
inline bool EdgesCollide(double distance, double gap) {
  return distance <= GeometryEpsilon || gap > distance + GeometryEpsilon;
}

// Same projection as PointSegmentDistance, left squared to save the root in the quick rejection.
// For a zero-length segment ex and ey stay the offset from a, giving the squared point distance.
inline double PointSegmentDistanceSquared(const TPointD& p, const TPointD& a, const TPointD& b) {
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  const double denominator = dx * dx + dy * dy;
  double ex = p.X - a.X;
  double ey = p.Y - a.Y;
  if (denominator != 0) {
    const double t = std::clamp((ex * dx + ey * dy) / denominator, 0.0, 1.0);
    ex -= t * dx;
    ey -= t * dy;
  }
  return ex * ex + ey * ey;
}

// EdgesCollide(SegmentDistance(p, q, u, v), gap) with a cheap first answer: segments whose
// squared distance clearly exceeds both the gap and the touch tolerance cannot collide, and
// the margin covers the rounding difference to the exact distance, so the answer is the same.
inline bool SegmentsCollide(const TPointD& p, const TPointD& q, const TPointD& u, const TPointD& v, double gap) {
  const double threshold = std::max(gap, 2 * GeometryEpsilon) * (1 + 1e-9);
  const double d2 = std::min(std::min(PointSegmentDistanceSquared(p, u, v), PointSegmentDistanceSquared(q, u, v)),
                             std::min(PointSegmentDistanceSquared(u, p, q), PointSegmentDistanceSquared(v, p, q)));
  if (d2 > threshold * threshold) {
    // Far apart unless the segments properly cross, which the exact test decides.
    const double d1 = Cross(p, q, u), d2c = Cross(p, q, v), d3 = Cross(u, v, p), d4 = Cross(u, v, q);
    // End distances alone miss a crossing: (-5,0)-(5,0) and (0,-5)-(0,5) meet at the origin, yet
    // each end is 5 away from the other segment. With gap 1 the quick test sees 25 > 1, and
    // without this check the pair would be dismissed.
    const bool crossing = ((d1 > 0 && d2c < 0) || (d1 < 0 && d2c > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
    if (!crossing) return false;
  }
  return EdgesCollide(SegmentDistance(p, q, u, v), gap);
}

// Not enlarged: the gap is added on the query side alone, so it is counted once.
TBoundsD EdgeBounds(const TPointD& p, const TPointD& q) {
  return TBoundsD{std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y), true};
}

// Whether inner, moved by -offset, has an outer contour starting inside outer's material.
bool ContainedIn(const TPolygonRegion& inner, const TPolygonRegion& outer, const TPointD& offset = TPointD{0, 0}) {
  for (const TPolygonContour& contour : inner.Contours) {
    // Holes are skipped because they bound no material on their inner side. Islands are tested
    // like outermost rings, since separate pieces of a region can lie in different places relative
    // to the other one.
    if (contour.IsHole) continue;
    const TPointD& first = contour.Polygon.Points[0];
    if (LocatePointInRegionUnchecked(TPointD{first.X - offset.X, first.Y - offset.Y}, outer) == plInside) return true;
  }
  return false;
}

}  // namespace

// Keeps its own copy of the region, used later for the containment tests, and puts the edges of
// all contours into one array. Which contour an edge came from is not stored; the even-odd parity
// over all edges does not need it.
TRegionCollisionIndex::TRegionCollisionIndex(const TPolygonRegion& Region) : FRegion(Region) {
  std::size_t n = 0;
  for (const TPolygonContour& contour : FRegion.Contours) n += contour.Polygon.Points.size();
  FEdges.reserve(n);
  for (const TPolygonContour& contour : FRegion.Contours) {
    const auto& points = contour.Polygon.Points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const TPointD& p = points[i];
      const TPointD& q = points[(i + 1) % points.size()];
      FEdges.push_back(TEdge{p, q, EdgeBounds(p, q)});
    }
  }
  // Room for the whole tree up front. A node is split above LeafSize edges, so both halves hold at
  // least 4, and the node count stays below 2n for a split tree; an unsplit one needs a single
  // node.
  FNodes.resize(2 * n);
  FNext = 0;
  // A region without edges gets no root, so queries must test FEdges for empty before they touch
  // node 0.
  if (n > 0) BuildNode(0, static_cast<std::int32_t>(n));
}

// In-place quicksort of FEdges[L..R], both ends included, by box centre along Axis. The key is the
// sum of minimum and maximum, twice the centre, which gives the same order without a division.
void TRegionCollisionIndex::SortEdges(std::int32_t L, std::int32_t R, std::int32_t Axis) {
  auto key = [&](std::int32_t i) {
    const TBoundsD& b = FEdges[i].Bounds;
    return Axis == 0 ? b.MinX + b.MaxX : b.MinY + b.MaxY;
  };
  // The pivot is held as a value because the swaps below may move the edge it was read from.
  const double pivot = key((L + R) / 2);
  std::int32_t i = L;
  std::int32_t j = R;
  do {
    while (key(i) < pivot) ++i;
    while (key(j) > pivot) --j;
    if (i <= j) {
      std::swap(FEdges[i], FEdges[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (L < j) SortEdges(L, j, Axis);
  if (i < R) SortEdges(i, R, Axis);
}

// Builds the subtree over FEdges[First .. First + Count - 1] and returns its index. A node takes
// its number before its children, so the root is 0. With 20 edges the root splits 10/10 and each
// half 5/5, giving 7 nodes. Sorting reorders edges just inside the node's own range, so the ranges
// of finished siblings stay valid.
std::int32_t TRegionCollisionIndex::BuildNode(std::int32_t First, std::int32_t Count) {
  const std::int32_t index = FNext++;
  TBoundsD box = FEdges[First].Bounds;
  for (std::int32_t i = First + 1; i < First + Count; ++i) {
    const TBoundsD& b = FEdges[i].Bounds;
    box.MinX = std::min(box.MinX, b.MinX);
    box.MinY = std::min(box.MinY, b.MinY);
    box.MaxX = std::max(box.MaxX, b.MaxX);
    box.MaxY = std::max(box.MaxY, b.MaxY);
  }
  // Written as a leaf first; the child links are filled in after both subtrees exist.
  FNodes[index] = TNode{box, First, Count, -1, -1};
  if (Count <= LeafSize) return index;
  // Splits along the longer side of the box, which tends to give compact children; equal sides
  // choose X.
  const std::int32_t axis = (box.MaxY - box.MinY) > (box.MaxX - box.MinX) ? 1 : 0;
  SortEdges(First, First + Count - 1, axis);
  // Halving by count keeps the depth logarithmic even when many edges share the same centre.
  const std::int32_t half = Count / 2;
  const std::int32_t left = BuildNode(First, half);
  const std::int32_t right = BuildNode(First + half, Count - half);
  FNodes[index].Left = left;
  FNodes[index].Right = right;
  return index;
}

bool TRegionCollisionIndex::NearEdge(std::int32_t Node, const TPointD& P, const TPointD& Q, const TBoundsD& Box,
                                     double Gap) const {
  const TNode& node = FNodes[Node];
  // Box arrives already enlarged by the caller, so it is compared with the node boxes as it is.
  const TBox query{Box.MinX, Box.MinY, Box.MaxX, Box.MaxY};
  if (Separated(node.Bounds, query)) return false;
  // Left and Right are set together, so testing Left is enough to tell an inner node from a leaf.
  if (node.Left >= 0) return NearEdge(node.Left, P, Q, Box, Gap) || NearEdge(node.Right, P, Q, Box, Gap);
  for (std::int32_t i = node.First; i < node.First + node.Count; ++i) {
    const TEdge& edge = FEdges[i];
    if (Separated(edge.Bounds, query)) continue;
    if (SegmentsCollide(P, Q, edge.P, edge.Q, Gap)) return true;
  }
  return false;
}

bool TRegionCollisionIndex::PointNearEdge(std::int32_t Node, const TPointD& P) const {
  const TNode& node = FNodes[Node];
  const TBox query{P.X - GeometryEpsilon, P.Y - GeometryEpsilon, P.X + GeometryEpsilon, P.Y + GeometryEpsilon};
  if (Separated(node.Bounds, query)) return false;
  if (node.Left >= 0) return PointNearEdge(node.Left, P) || PointNearEdge(node.Right, P);
  for (std::int32_t i = node.First; i < node.First + node.Count; ++i) {
    const TEdge& edge = FEdges[i];
    // The box test is a cheap filter; the exact distance decides, since a point near a corner of a
    // slanted edge's box can be far from the edge.
    if (!Separated(edge.Bounds, query) && PointSegmentDistance(P, edge.P, edge.Q) <= GeometryEpsilon) return true;
  }
  return false;
}

// Parity of the crossings of the ray from P towards +X, with the same crossing rule as the
// plain point-in-polygon walk. Edges whose boxes miss the ray cannot cross it.
bool TRegionCollisionIndex::RayParity(std::int32_t Node, const TPointD& P) const {
  const TNode& node = FNodes[Node];
  // There is no test against MinX: a box wholly to the right of P is still hit by the ray and must
  // be counted.
  if (node.Bounds.MaxX < P.X || node.Bounds.MinY > P.Y || node.Bounds.MaxY < P.Y) return false;
  // The parity of a sum is the exclusive or of the parities, so both children have to be visited,
  // and a skipped branch counts as even.
  if (node.Left >= 0) return RayParity(node.Left, P) != RayParity(node.Right, P);
  bool odd = false;
  for (std::int32_t i = node.First; i < node.First + node.Count; ++i) {
    const TPointD& a = FEdges[i].P;
    const TPointD& b = FEdges[i].Q;
    if ((a.Y > P.Y) != (b.Y > P.Y) && P.X < (b.X - a.X) * (P.Y - a.Y) / (b.Y - a.Y) + a.X) odd = !odd;
  }
  return odd;
}

// Equals LocatePointInRegion(P, FRegion): boundary when any edge is within GeometryEpsilon,
// otherwise the even-odd parity over all contours, which is the parity of all crossings.
TPointLocation TRegionCollisionIndex::LocateIndexed(const TPointD& P) const {
  // Must come before the parity, which would give an arbitrary side for a point on an edge.
  if (PointNearEdge(0, P)) return plBoundary;
  return RayParity(0, P) ? plInside : plOutside;
}

bool TRegionCollisionIndex::Collides(const TPolygonRegion& Region, double ClearanceMM) const {
  return Collides(Region, ClearanceMM, TPointD{0, 0});
}

// Offset is added to Region's vertices, which brings them into the frame of the indexed region.
// The tree itself is never moved, so one index serves many placements.
bool TRegionCollisionIndex::Collides(const TPolygonRegion& Region, double ClearanceMM, const TPointD& Offset) const {
  if (FEdges.empty() || Region.Contours.empty()) return false;
  const double limit = std::max(ClearanceMM, GeometryEpsilon);
  for (const TPolygonContour& contour : Region.Contours) {
    const auto& points = contour.Polygon.Points;
    const std::size_t n = points.size();
    if (n == 0) continue;
    TPointD p{points[0].X + Offset.X, points[0].Y + Offset.Y};
    const TPointD first = p;
    for (std::size_t i = 0; i < n; ++i) {
      // The last edge returns to the stored moved first vertex, so each vertex is shifted once.
      const TPointD q = i + 1 == n ? first : TPointD{points[i + 1].X + Offset.X, points[i + 1].Y + Offset.Y};
      const TBox box = QueryBox(p, q, limit);
      if (NearEdge(0, p, q, TBoundsD{box.MinX, box.MinY, box.MaxX, box.MaxY, true}, ClearanceMM)) return true;
      p = q;
    }
  }
  // No edges met, so a contour lies wholly on one side of the other region's boundary and its
  // first vertex speaks for all of it.
  for (const TPolygonContour& contour : Region.Contours) {
    if (contour.IsHole) continue;
    const TPointD& first = contour.Polygon.Points[0];
    if (LocateIndexed(TPointD{first.X + Offset.X, first.Y + Offset.Y}) == plInside) return true;
  }
  // The reverse case, an indexed piece inside Region's material. Region is not moved here; the
  // indexed vertex is shifted back by Offset instead.
  return ContainedIn(FRegion, Region, Offset);
}

// Other's edges are moved by Offset into this index's frame.
bool TRegionCollisionIndex::NearEdges(std::int32_t Node, const TRegionCollisionIndex& Other, std::int32_t OtherNode,
                                      const TPointD& Offset, double Gap, double Limit) const {
  const TNode& node = FNodes[Node];
  const TNode& other = Other.FNodes[OtherNode];
  const TBoundsD& b = other.Bounds;
  // Limit is added to the moved side alone; growing both boxes would stay correct but prune less.
  const TBox moved{b.MinX + Offset.X - Limit, b.MinY + Offset.Y - Limit, b.MaxX + Offset.X + Limit,
                   b.MaxY + Offset.Y + Limit};
  if (Separated(node.Bounds, moved)) return false;
  const bool node_leaf = node.Left < 0;
  const bool other_leaf = other.Left < 0;
  if (node_leaf && other_leaf) {
    for (std::int32_t j = other.First; j < other.First + other.Count; ++j) {
      const TEdge& moving = Other.FEdges[j];
      const TPointD p{moving.P.X + Offset.X, moving.P.Y + Offset.Y};
      const TPointD q{moving.Q.X + Offset.X, moving.Q.Y + Offset.Y};
      const TBox query = QueryBox(p, q, Limit);
      // An edge of the other leaf may miss this node although the leaf boxes overlap, which saves
      // the inner loop.
      if (Separated(node.Bounds, query)) continue;
      for (std::int32_t i = node.First; i < node.First + node.Count; ++i) {
        const TEdge& edge = FEdges[i];
        if (Separated(edge.Bounds, query)) continue;
        if (SegmentsCollide(p, q, edge.P, edge.Q, Gap)) return true;
      }
    }
    return false;
  }
  // Split the node that covers more edges, so both sides shrink together.
  if (other_leaf || (!node_leaf && node.Count >= other.Count))
    return NearEdges(node.Left, Other, OtherNode, Offset, Gap, Limit) ||
           NearEdges(node.Right, Other, OtherNode, Offset, Gap, Limit);
  // Reached when Other's node has children and this one is a leaf or covers fewer edges.
  return NearEdges(Node, Other, other.Left, Offset, Gap, Limit) ||
         NearEdges(Node, Other, other.Right, Offset, Gap, Limit);
}

bool TRegionCollisionIndex::Collides(const TRegionCollisionIndex& Other, double ClearanceMM,
                                     const TPointD& Offset) const {
  // Also guarantees that both trees have a root before node 0 is read.
  if (FEdges.empty() || Other.FEdges.empty()) return false;
  const double limit = std::max(ClearanceMM, GeometryEpsilon);
  if (NearEdges(0, Other, 0, Offset, ClearanceMM, limit)) return true;
  for (const TPolygonContour& contour : Other.FRegion.Contours) {
    if (contour.IsHole) continue;
    const TPointD& first = contour.Polygon.Points[0];
    if (LocateIndexed(TPointD{first.X + Offset.X, first.Y + Offset.Y}) == plInside) return true;
  }
  // Containment is not symmetric, so the indexed pieces are tested against Other too, with Offset
  // subtracted to reach Other's own frame.
  for (const TPolygonContour& contour : FRegion.Contours) {
    if (contour.IsHole) continue;
    const TPointD& first = contour.Polygon.Points[0];
    if (Other.LocateIndexed(TPointD{first.X - Offset.X, first.Y - Offset.Y}) == plInside) return true;
  }
  return false;
}

bool ValidatedRegionsCollide(const TPolygonRegion& A, const TPolygonRegion& B, double ClearanceMM) {
  if (A.Contours.empty() || B.Contours.empty()) return false;
  const double limit = std::max(ClearanceMM, GeometryEpsilon);
  for (const TPolygonContour& ca : A.Contours) {
    const auto& pa = ca.Polygon.Points;
    for (std::size_t i = 0; i < pa.size(); ++i) {
      const TPointD& p = pa[i];
      const TPointD& q = pa[(i + 1) % pa.size()];
      // Computed once per edge of A and reused against all edges of B.
      const TBox box = QueryBox(p, q, limit);
      for (const TPolygonContour& cb : B.Contours) {
        const auto& pb = cb.Polygon.Points;
        for (std::size_t j = 0; j < pb.size(); ++j) {
          const TPointD& u = pb[j];
          const TPointD& v = pb[(j + 1) % pb.size()];
          if (Separated(EdgeBounds(u, v), box)) continue;
          if (SegmentsCollide(p, q, u, v, ClearanceMM)) return true;
        }
      }
    }
  }
  return ContainedIn(A, B) || ContainedIn(B, A);
}

bool RegionsCollide(const TPolygonRegion& A, const TPolygonRegion& B, double ClearanceMM) {
  // Has to precede the range test: comparisons with NaN are false, so NaN would pass it.
  RequireFinite(ClearanceMM, "Parça aralığı");
  if (ClearanceMM < 0 || ClearanceMM > MaxGeometryCoordinate)
    throw EGeometryError("Parça aralığı 0..1.000.000 mm aralığında olmalıdır.");
  const TPolygonRegion a = BuildRegion(RegionPolygons(A));
  const TPolygonRegion b = BuildRegion(RegionPolygons(B));
  return ValidatedRegionsCollide(a, b, ClearanceMM);
}

double BoundaryDistanceUnchecked(const TPolygonRegion& A, const TPolygonRegion& B) {
  // Stays at this value when either region has no edges, as no pair is ever measured.
  double result = std::numeric_limits<double>::max();
  for (const TPolygonContour& ca : A.Contours) {
    for (const TPolygonContour& cb : B.Contours) {
      const auto& pa = ca.Polygon.Points;
      const auto& pb = cb.Polygon.Points;
      for (std::size_t i = 0; i < pa.size(); ++i) {
        for (std::size_t j = 0; j < pb.size(); ++j) {
          result = std::min(result, SegmentDistance(pa[i], pa[(i + 1) % pa.size()], pb[j], pb[(j + 1) % pb.size()]));
          // Nothing smaller can be reported, so the search ends at the first touching pair.
          if (result <= GeometryEpsilon) return 0;
        }
      }
    }
  }
  return result;
}

double RegionBoundaryDistance(const TPolygonRegion& A, const TPolygonRegion& B) {
  const TPolygonRegion a = BuildRegion(RegionPolygons(A));
  const TPolygonRegion b = BuildRegion(RegionPolygons(B));
  return BoundaryDistanceUnchecked(a, b);
}

}  // namespace lumar
