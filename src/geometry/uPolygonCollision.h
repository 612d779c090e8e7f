#pragma once

// Collision and clearance between regions in their current positions. Two regions collide
// when an edge of one comes closer than the gap to an edge of the other, when they touch
// (at any gap), or when one lies in the other's material with no edges meeting. A region in
// another's hole, far enough from the hole's edges, does not collide.

#include <cstdint>
#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar {

// A bounding-volume hierarchy over the edges of one region, built once and then queried for
// many candidate regions. Read-only after construction, so concurrent queries are safe.
// The indexed region is trusted to be valid (built by BuildRegion).
class TRegionCollisionIndex {
 public:
  struct TEdge {
    TPointD P;  // the edge runs from P to Q
    TPointD Q;
    TBoundsD Bounds;
  };
  struct TNode {
    TBoundsD Bounds;        // union of the boxes of the node's edges
    std::int32_t First = 0;  // the node covers FEdges[First .. First + Count − 1]
    std::int32_t Count = 0;
    std::int32_t Left = -1;  // child nodes, −1 for a leaf
    std::int32_t Right = -1;
  };

  static constexpr std::int32_t LeafSize = 8;

  explicit TRegionCollisionIndex(const TPolygonRegion& Region);
  static TRegionCollisionIndex CreateValidated(const TPolygonRegion& Region) { return TRegionCollisionIndex(Region); }

  // True when Region (trusted valid) collides with the indexed region at gap ClearanceMM.
  // Allocates nothing.
  bool Collides(const TPolygonRegion& Region, double ClearanceMM) const;
  // The same question for Region moved by Offset, without building the moved copy: the
  // index of a shape in its own frame answers for any placement of it.
  bool Collides(const TPolygonRegion& Region, double ClearanceMM, const TPointD& Offset) const;
  // The same question for Other's region moved by Offset, answered by walking both edge trees
  // together, so only edges near the other region are compared. Allocates nothing.
  bool Collides(const TRegionCollisionIndex& Other, double ClearanceMM, const TPointD& Offset) const;

  const TPolygonRegion& Region() const { return FRegion; }
  const std::vector<TEdge>& Edges() const { return FEdges; }
  const std::vector<TNode>& Nodes() const { return FNodes; }
  std::int32_t NodeCount() const { return FNext; }

 private:
  void SortEdges(std::int32_t L, std::int32_t R, std::int32_t Axis);
  std::int32_t BuildNode(std::int32_t First, std::int32_t Count);
  bool NearEdge(std::int32_t Node, const TPointD& P, const TPointD& Q, const TBoundsD& Box, double Gap) const;
  bool NearEdges(std::int32_t Node, const TRegionCollisionIndex& Other, std::int32_t OtherNode, const TPointD& Offset,
                 double Gap, double Limit) const;
  // LocatePointInRegion against the indexed region, answered through the tree.
  TPointLocation LocateIndexed(const TPointD& P) const;
  bool PointNearEdge(std::int32_t Node, const TPointD& P) const;
  bool RayParity(std::int32_t Node, const TPointD& P) const;

  TPolygonRegion FRegion;
  std::vector<TEdge> FEdges;
  std::vector<TNode> FNodes;
  std::int32_t FNext = 0;
};

// The collision rule over every edge pair (box-pruned). Regions are trusted valid; the gap is
// not checked.
bool ValidatedRegionsCollide(const TPolygonRegion& A, const TPolygonRegion& B, double ClearanceMM);
// Checks the gap (0..1,000,000 mm) and rebuilds both regions, A first, before testing.
bool RegionsCollide(const TPolygonRegion& A, const TPolygonRegion& B, double ClearanceMM);
// Smallest edge-to-edge distance (mm); exactly 0 once within GeometryEpsilon; the largest
// double for an empty region. A distance between boundaries, not material.
double BoundaryDistanceUnchecked(const TPolygonRegion& A, const TPolygonRegion& B);
// Rebuilds A, then B, first.
double RegionBoundaryDistance(const TPolygonRegion& A, const TPolygonRegion& B);

}  // namespace lumar
