#include "fuzz/FuzzInput.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonCollision.h"
#include "geometry/uPolygonValidation.h"

// BuildRegion either raises EGeometryError or returns a region that keeps every invariant.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumar;
  fuzz::TFuzzInput in(data, size);
  const auto polygons = in.Polygons(6, 24);
  try {
    const TPolygonRegion r = BuildRegion(polygons);
    for (std::size_t i = 0; i < r.Contours.size(); ++i) {
      const TPolygonContour& c = r.Contours[i];
      if (c.Polygon.Points.size() < 3 || !c.Polygon.Closed) __builtin_trap();
      if (c.IsHole != (c.Depth % 2 == 1)) __builtin_trap();
      const double area = SignedPolygonArea(c.Polygon);
      if ((area > 0) == c.IsHole) __builtin_trap();
      for (const TPointD& p : c.Polygon.Points) RequirePoint(p);  // must not raise
    }
    // The rebuilt region is stable and collides with itself.
    const TPolygonRegion again = BuildRegion(RegionPolygons(r));
    if (again.Contours.size() != r.Contours.size()) __builtin_trap();
    if (!r.Contours.empty() && !TRegionCollisionIndex(r).Collides(again, 0)) __builtin_trap();
  } catch (const EGeometryError&) {
  }
  return 0;
}
