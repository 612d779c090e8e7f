#pragma once

// Reading DXF drawings (through dxflib) into closed outlines in millimetres.
//
// Closed outlines come from closed LWPOLYLINE and POLYLINE (bulges become arcs; widths are
// ignored), CIRCLE, full ELLIPSE, closed SPLINE (control points and knots, or fit points),
// and from chains of LINE, ARC, elliptical arcs, open polylines and open splines whose ends
// meet within the join tolerance. INSERT expands its block with the insert's scale,
// rotation and position, nested blocks likewise. Units follow $INSUNITS (mm, cm, m, inch,
// feet); a drawing without it is taken as millimetres. Everything else (text, dimensions,
// hatches, points, open chains, paper space) is listed in LeftOut.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/dxf/uDxfText.h"
#include "geometry/uNestTypes.h"

namespace lumar::formats {

// A DXF file that cannot be read; the message is the user's.
class EDxfError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EDxfError"; }
};

struct TDxfLayer {
  std::string Name;
  bool Hidden = false;  // frozen or off
  bool Locked = false;
};

// One closed outline: the last segment ends where the first starts.
struct TDxfLoop {
  std::string Layer;
  std::vector<TCurveSegment> Segments;  // millimetres, y up
  std::vector<std::int32_t> Entities;   // the model-space entities it came from, in order (an INSERT is one)
};

struct TDxfDrawing {
  double MillimetresPerUnit = 1;
  bool UnitsAssumed = false;  // no $INSUNITS (or 0): taken as millimetres
  std::vector<TDxfLayer> Layers;
  std::vector<TDxfLoop> Loops;
  std::int32_t EntityCount = 0;       // model-space entities, numbered from 0 in file order
  std::vector<std::string> LeftOut;   // "<what> (<why>)" for each entity or chain left out
};

struct TDxfReadOptions {
  double JoinToleranceMM = 0.01;  // chain ends this close (or closer) meet
};

// Raises EDxfError for files that are not ASCII DXF, truncated, binary, or hold an INSERT
// of a block that inserts itself, coordinates beyond the geometry range or anything beyond
// the limits of uDxfGuard.h.
TDxfDrawing ReadDxf(const std::string& Text, const TDxfReadOptions& Options = {});
// The same on the file's groups as ReadCheckedDxfGroups gave them.
TDxfDrawing ReadDxf(const std::string& Text, const std::vector<TDxfGroup>& Groups, const TDxfReadOptions& Options);

// The file's group pairs, once it is known to be a whole ASCII DXF file; raises EDxfError for
// binary files, other files, and files cut short.
std::vector<TDxfGroup> ReadCheckedDxfGroups(const std::string& Text);

}  // namespace lumar::formats
