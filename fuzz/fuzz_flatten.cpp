/*
 * Builds a chain of line and cubic segments from fuzzer bytes, flattens it with a drawn tolerance,
 * and traps if the returned polygon breaks the vertex limits. An EGeometryError ends the run
 * normally.
 */
#include "fuzz/FuzzInput.h"
#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygonValidation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumar;
  fuzz::TFuzzInput in(data, size);
  const double tolerance = in.Double();
  std::vector<TCurveSegment> segments;
  const std::size_t n = in.Byte() % 12;
  TPointD start = in.Point();
  TPointD current = start;
  for (std::size_t i = 0; i < n && !in.Empty(); ++i) {
    TCurveSegment s;
    s.Kind = in.Byte() % 3 == 0 ? skLine : skCubic;
    s.P0 = current;
    s.P1 = in.Point();
    s.P2 = in.Point();
    // Mostly connected chains, sometimes a gap.
    s.P3 = (i + 1 == n && in.Byte() % 4 != 0) ? start : in.Point();
    // The next segment starts here, so neighbours always join and a gap can only lie between the
    // last end and the start.
    current = s.P3;
    segments.push_back(s);
  }
  try {
    const TPolygonD polygon = FlattenClosedCurve(segments, tolerance);
    if (polygon.Points.size() < 3 || polygon.Points.size() > MaxFlattenVertices) __builtin_trap();
    ValidatePolygon(polygon);  // the result is already valid: must not raise
  } catch (const EGeometryError&) {
  }
  return 0;
}
