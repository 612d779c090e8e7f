/*
 * Decides in two steps whether a path is too thin to count, running the costly flattening and
 * region fill only when the control polygon's area leaves doubt.
 */
#include "formats/uArtArea.h"

#include <cmath>

#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"
#include "geometry/uRegionResolve.h"

namespace lumar::formats {

bool EnclosesNoArea(const TArt& Path) {
  const std::size_t n = Path.Points.size();
  const auto point = [](const TSvgPoint& P) { return TPointD{P.X, P.Y}; };
  std::vector<TCurveSegment> segments;
  segments.reserve(n);
  double length = 0;
  double twice_area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TArtPoint& from = Path.Points[i];
    // The index wraps, so the last point joins the first.
    const TArtPoint& to = Path.Points[(i + 1) % n];
    const TCurveSegment segment{skCubic, point(from.Anchor), point(from.Right), point(to.Left), point(to.Anchor)};
    for (const auto& [a, b] : {std::pair{segment.P0, segment.P1}, {segment.P1, segment.P2}, {segment.P2, segment.P3}}) {
      length += std::hypot(b.X - a.X, b.Y - a.Y);
      twice_area += a.X * b.Y - b.X * a.Y;
    }
    segments.push_back(segment);
  }
  // Also true without points, and keeps the divisions below from dividing by 0.
  if (!(length > 0)) return true;
  const double thin = length / 10000;
  // A 100 by 1 rectangle gives 200 / 202 = 0.99 against 0.0202, so it returns here.
  if (std::fabs(twice_area) / length > thin) return false;
  try {
    const TPolygonRegion filled = FilledArea({FlattenCurve(segments, thin)}, !Path.EvenOdd);
    return 2 * RegionArea(filled) / length <= thin;
  } catch (const Exception&) {
    return false;  // the reader says what is wrong with it
  }
}

}  // namespace lumar::formats
