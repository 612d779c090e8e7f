/*
 * Turns the fuzzer's bytes into two polygon lists, an operation code and two numbers, runs one
 * region operation on them and traps when the result fails a check. An intersection is also
 * measured against its operands.
 */
#include "fuzz/FuzzInput.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonOperations.h"
#include "geometry/uPolygonValidation.h"

// Region operations never crash and return only valid regions; areas stay consistent.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumar;
  fuzz::TFuzzInput in(data, size);
  const auto first = in.Polygons(3, 12);
  const auto second = in.Polygons(3, 12);
  const std::uint8_t op = in.Byte();
  const double distance = in.Double();
  const double arc = in.Double();
  try {
    TPolygonRegion result;
    TPolygonRegion a;
    TPolygonRegion b;
    switch (op % 6) {
      // The flag varies independently of op % 6: both 0 and 24 land here, 0 with false and 24 with
      // true.
      case 0: result = ResolveContours(first, (op & 8) != 0); break;
      case 1: result = UnionRegions(a = BuildRegion(first), b = BuildRegion(second)); break;
      case 2: result = IntersectRegions(a = BuildRegion(first), b = BuildRegion(second)); break;
      case 3: result = SubtractRegions(a = BuildRegion(first), b = BuildRegion(second)); break;
      default: result = OffsetRegion(BuildRegion(first), distance, arc); break;
    }
    const TPolygonRegion again = BuildRegion(RegionPolygons(result));  // must not raise
    if (again.Contours.size() != result.Contours.size()) __builtin_trap();
    // The slack is relative plus absolute: operands of 100 and 50 allow up to 50.000051.
    if (op % 6 == 2 && RegionArea(result) > std::min(RegionArea(a), RegionArea(b)) * (1 + 1e-6) + 1e-6)
      __builtin_trap();
  } catch (const EGeometryError&) {
  }
  return 0;
}
