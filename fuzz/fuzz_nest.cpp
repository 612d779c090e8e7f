#include "fuzz/FuzzInput.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/uNestEngine.h"

// Small random parts and settings: the engine raises its own errors or returns an audited
// layout, never crashes or hangs (time limits are the settings' minimum of 1 s).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumar;
  fuzz::TFuzzInput in(data, size);
  TNestSettings s = DefaultNestSettings();
  s.SheetWidth = in.Double();
  s.SheetHeight = in.Double();
  s.Clearance = in.Double();
  s.BorderGap = in.Double();
  s.RotationStep = in.Byte() % 2 ? in.Double() : 90;
  s.SearchStep = in.Byte() % 2 ? in.Double() : 1;
  s.TimeLimitSeconds = 1;
  s.FlattenTolerance = 0.01 + (in.Byte() % 25) * 0.01;
  s.AllowInsideHoles = in.Byte() % 2;
  std::vector<TNestPart> parts;
  const std::size_t count = in.Byte() % 6;
  for (std::size_t i = 0; i < count && !in.Empty(); ++i) {
    TNestPart part;
    try {
      part.Geometry = BuildRegion(in.Polygons(3, 10));
    } catch (const EGeometryError&) {
      continue;
    }
    parts.push_back(part);
  }
  int polls = 0;
  const int cancel_at = in.Byte() % 4 == 0 ? in.Byte() : -1;
  try {
    const TNestResult r = CalculateNest(parts, s, [&] { return cancel_at >= 0 && polls++ >= cancel_at; }, nullptr, nullptr);
    ValidateNestResult(parts, r);  // must not raise
  } catch (const EGeometryError&) {
  } catch (const ENestCancelled&) {
  }
  return 0;
}
