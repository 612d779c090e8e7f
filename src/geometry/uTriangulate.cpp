// Triangulate on CGAL. All CGAL code lives in this one file: it compiles slowly.

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/uClipper.h"

namespace lumar {

namespace {

struct TFaceMark {
  int Parity = -1;                      // material parity; -1 until the fill reaches the face
  std::array<std::uint32_t, 3> Cover{};  // input segments lying on edge i (opposite vertex i)
};

using TKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using TVertexBase = CGAL::Triangulation_vertex_base_2<TKernel>;
using TFaceInfoBase = CGAL::Triangulation_face_base_with_info_2<TFaceMark, TKernel>;
using TFaceBase = CGAL::Constrained_triangulation_face_base_2<TKernel, TFaceInfoBase>;
using TDataStructure = CGAL::Triangulation_data_structure_2<TVertexBase, TFaceBase>;
// The default intersection tag: constraints may meet at existing vertices or overlap, but a
// proper crossing throws Intersection_of_constraints_exception.
using TCdt = CGAL::Constrained_Delaunay_triangulation_2<TKernel, TDataStructure>;
using TPoint = TCdt::Point;
using TVertex = TCdt::Vertex_handle;
using TFace = TCdt::Face_handle;

struct TPointHash {
  std::size_t operator()(const std::pair<double, double>& P) const noexcept {
    const std::size_t h = std::hash<double>{}(P.first);
    return h ^ (std::hash<double>{}(P.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

struct TRings {
  std::vector<TPoint> Points;
  std::vector<std::pair<std::size_t, std::size_t>> Segments;
};

// Rounds every ring to the grid and drops repeated consecutive points (closing one included).
// False when a ring keeps fewer than three points.
bool CollectRings(const TPathsD& Paths, double Scale, TRings& Rings) {
  for (const TPathD& path : Paths) {
    const std::size_t first = Rings.Points.size();
    for (const TPointD& p : path) {
      const TPoint q(ClipperRoundScaled(p.X, Scale, ClipperCoordinateLimit),
                     ClipperRoundScaled(p.Y, Scale, ClipperCoordinateLimit));
      if (Rings.Points.size() > first && Rings.Points.back() == q) continue;
      Rings.Points.push_back(q);
    }
    while (Rings.Points.size() > first + 1 && Rings.Points.back() == Rings.Points[first]) Rings.Points.pop_back();
    const std::size_t count = Rings.Points.size() - first;
    if (count < 3) return false;
    for (std::size_t i = 0; i < count; ++i)
      Rings.Segments.emplace_back(first + i, first + (i + 1) % count);
  }
  return true;
}

void CoverEdge(const TCdt& Cdt, TVertex A, TVertex B) {
  TFace face;
  int index = 0;
  if (!Cdt.is_edge(A, B, face, index)) throw std::logic_error("constraint edge not found");
  ++face->info().Cover[index];
  ++face->neighbor(index)->info().Cover[Cdt.mirror_index(face, index)];
}

// Counts, on every triangulation edge, the input segments lying on it. A segment may have
// been split by vertices on it, and two rings may share an edge; even-odd material flips only
// across edges covered an odd number of times.
void CountCoverage(const TCdt& Cdt, TVertex From, TVertex To) {
  const TPoint& target = To->point();
  TVertex current = From;
  while (current != To) {
    TVertex step;
    auto around = Cdt.incident_vertices(current);
    const auto done = around;
    do {
      const TVertex candidate = around;
      if (!Cdt.is_infinite(candidate) &&
          (candidate == To || CGAL::are_strictly_ordered_along_line(current->point(), candidate->point(), target))) {
        step = candidate;
        break;
      }
    } while (++around != done);
    if (step == TVertex()) throw std::logic_error("constraint path broken");
    CoverEdge(Cdt, current, step);
    current = step;
  }
}

// Flood fill from the infinite face; false if the parities contradict each other.
bool MarkMaterial(TCdt& Cdt) {
  std::vector<TFace> stack;
  Cdt.infinite_face()->info().Parity = 0;
  stack.push_back(Cdt.infinite_face());
  while (!stack.empty()) {
    const TFace face = stack.back();
    stack.pop_back();
    for (int i = 0; i < 3; ++i) {
      const TFace neighbor = face->neighbor(i);
      const int parity = face->info().Parity ^ static_cast<int>(face->info().Cover[i] & 1U);
      if (neighbor->info().Parity < 0) {
        neighbor->info().Parity = parity;
        stack.push_back(neighbor);
      } else if (neighbor->info().Parity != parity) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

TTriangulateResult Triangulate(const TPathsD& Paths, int Precision, TPathsD& Triangles, bool UseDelaunay) {
  static_cast<void>(UseDelaunay);
  Triangles.clear();
  const double scale = ClipperScale(Precision);
  TRings rings;
  if (Paths.empty() || !CollectRings(Paths, scale, rings)) return trFail;

  TPathsD result;
  try {
    TCdt cdt;
    cdt.insert_constraints(rings.Points.begin(), rings.Points.end(), rings.Segments.begin(), rings.Segments.end());
    if (cdt.dimension() < 2) return trFail;

    std::unordered_map<std::pair<double, double>, TVertex, TPointHash> vertex_at;
    vertex_at.reserve(cdt.number_of_vertices());
    for (const TVertex v : cdt.finite_vertex_handles()) vertex_at.emplace(std::make_pair(v->point().x(), v->point().y()), v);
    auto vertex_of = [&](std::size_t Index) {
      const TPoint& p = rings.Points[Index];
      return vertex_at.at(std::make_pair(p.x(), p.y()));
    };
    for (const auto& [from, to] : rings.Segments) CountCoverage(cdt, vertex_of(from), vertex_of(to));

    if (!MarkMaterial(cdt)) return trFail;

    const double inverse = 1.0 / scale;
    for (const TFace face : cdt.finite_face_handles()) {
      if (face->info().Parity != 1) continue;
      TPathD triangle;
      triangle.reserve(3);
      // CGAL stores face vertices counter-clockwise.
      for (int i = 0; i < 3; ++i) {
        const TPoint& p = face->vertex(i)->point();
        triangle.push_back(TPointD{p.x() * inverse, p.y() * inverse});
      }
      result.push_back(std::move(triangle));
    }
  } catch (const TCdt::Intersection_of_constraints_exception&) {
    return trPathsIntersect;
  } catch (const std::exception&) {
    return trFail;
  }
  Triangles = std::move(result);
  return trSuccess;
}

}  // namespace lumar
