#include "geometry/uRegionResolve.h"

#include <algorithm>
#include <cmath>

#include "geometry/uClipper.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonOperations.h"

namespace lumar {

namespace {

// Coarse arcs suffice: the joins only have to bridge contacts, and every vertex they add is
// one more for validation and the engine.
constexpr double kPinchArcToleranceMM = PinchClosingMM / 4;

// The library's filled paths as a valid region: as they are when they validate; otherwise
// closed by PinchClosingMM; and where the closing keeps a sliver thinner than the tolerance
// (which it does, since it only ever adds), grown by PinchClosingMM without shrinking back.
// The paths come from a union, so only contacts and slivers can make them fail. The offset's
// own output may touch itself where arcs of two joins meet on the grid; such a contact moves
// with the distance, so the closing is tried again at 1.5 and 2.5 times it.
TPolygonRegion RegionOfFilledPaths(const TPathsD& Paths) {
  try {
    return FromClipper(Paths);
  } catch (const EContourContact&) {
    // Bridged below.
  }
  constexpr double kScales[] = {1.0, 1.5, 2.5};
  for (std::size_t i = 0;; ++i) {
    const double distance = PinchClosingMM * kScales[i];
    const TPathsD grown = InflatePaths(Paths, distance, jtRound, etPolygon, 2.0, GeometryDecimalPrecision,
                                       kPinchArcToleranceMM);
    try {
      return FromClipper(
          InflatePaths(grown, -distance, jtRound, etPolygon, 2.0, GeometryDecimalPrecision, kPinchArcToleranceMM));
    } catch (const EContourContact&) {
      // Grown, a sliver is as wide as the growth.
    }
    try {
      return FromClipper(grown);
    } catch (const EContourContact&) {
      if (i + 1 == std::size(kScales)) throw;
    }
  }
}

}  // namespace

TPolygonRegion FilledArea(const std::vector<TPolygonD>& Polygons, bool NonZeroFill) {
  TPathsD subjects;
  subjects.reserve(Polygons.size());
  for (const TPolygonD& polygon : Polygons) {
    for (const TPointD& point : polygon.Points) RequirePoint(point);
    subjects.push_back(GridPolygon(polygon).Points);
  }
  return RegionOfFilledPaths(Union(subjects, NonZeroFill ? frNonZero : frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion WithLinesOutside(const std::vector<TPolygonD>& Lines, const TPolygonRegion& Region) {
  TPathsD lines;
  lines.reserve(Lines.size());
  for (const TPolygonD& line : Lines) {
    if (line.Points.size() < 2) continue;
    TPathD path = GridPolygon(line).Points;
    if (line.Closed) path.push_back(path.front());
    lines.push_back(std::move(path));
  }
  if (lines.empty()) return Region;
  // Outside the area grown by PinchClosingMM: pieces along the boundary or within the closing's
  // tolerance of it are inside what is cut already.
  const TPathsD area = ToClipper(Region);
  const TPathsD grown = area.empty() ? area
                                     : InflatePaths(area, PinchClosingMM, jtRound, etPolygon, 2.0,
                                                    GeometryDecimalPrecision, kPinchArcToleranceMM);
  const TPathsD pieces = OpenLinesOutside(lines, grown, frNonZero, GeometryDecimalPrecision);
  if (pieces.empty()) return Region;

  constexpr double w = PinchClosingMM;
  TPathsD bands;
  // Each edge of a piece grown by w all round, as a counter-clockwise rectangle; the edges
  // next to the area reach back over the gap of w to it.
  for (const TPathD& piece : pieces) {
    for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
      const TPointD& a = piece[i];
      const TPointD& b = piece[i + 1];
      const double length = PointDistance(a, b);
      if (!(length > 0)) continue;
      const TPointD d{(b.X - a.X) / length * w, (b.Y - a.Y) / length * w};
      const TPointD n{-d.Y, d.X};
      bands.push_back({{a.X - d.X - n.X, a.Y - d.Y - n.Y},
                       {b.X + d.X - n.X, b.Y + d.Y - n.Y},
                       {b.X + d.X + n.X, b.Y + d.Y + n.Y},
                       {a.X - d.X + n.X, a.Y - d.Y + n.Y}});
    }
  }
  if (bands.empty()) return Region;
  // Outer contours and bands counter-clockwise, holes clockwise: non-zero filling is the union.
  return RegionOfFilledPaths(Union(area, bands, frNonZero, GeometryDecimalPrecision));
}

TPolygonRegion MergedRegions(const TPolygonRegion& A, const TPolygonRegion& B) {
  const TPathsD a = ToClipper(A);
  const TPathsD b = ToClipper(B);
  return RegionOfFilledPaths(Union(a, b, frEvenOdd, GeometryDecimalPrecision));
}

TPolygonRegion UnitedRegions(const std::vector<TPolygonRegion>& Regions, bool& Closed) {
  Closed = false;
  if (Regions.size() == 1) return Regions.front();
  // Outer contours counter-clockwise and holes clockwise, as BuildRegion turns them: a point's
  // winding number counts the regions holding it, and non-zero filling is their union.
  TPathsD contours;
  for (const TPolygonRegion& region : Regions)
    for (const TPolygonContour& contour : region.Contours) contours.push_back(contour.Polygon.Points);
  const TPathsD united = Union(contours, frNonZero, GeometryDecimalPrecision);
  try {
    return FromClipper(united);
  } catch (const EContourContact&) {
    Closed = true;
  }
  return RegionOfFilledPaths(united);
}

}  // namespace lumar
