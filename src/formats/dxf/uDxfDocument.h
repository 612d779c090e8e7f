#pragma once

// Opening DXF drawings as documents of the simulated Illustrator, and writing them back with
// the result layers.
//
// Each layer's closed outlines become parts by containment, as CAM programs read DXF: an
// outline inside another is a hole of it (a compound path, even-odd), one inside a hole is a
// part of its own, and so on down. Parts are named "<layer> <n>". The artboard is the box of
// all outlines; its top-left corner is the document origin (points, y up). Parts on frozen,
// off or locked layers are listed and not selected.
//
// Writing keeps the file's text as it was and adds, for every layer the document gained
// since it was opened (the export's "NESTING_RESULT_…"), a layer of the same name: the sheet
// frame LEVHA_1 as a closed polyline and, for every copy of a part, copies of the part's own
// entities moved as the copy was (arcs stay arcs, bulges and spline control points stay).

#include <memory>
#include <string>
#include <vector>

#include "formats/dxf/uDxfRead.h"
#include "hostsim/uSimulatedIllustrator.h"

namespace lumar::formats {

class TDxfSource;

struct TDxfOpenOptions {
  TDxfReadOptions Read;
  bool SelectAll = false;           // also parts on hidden and locked layers
  std::vector<std::string> Layers;  // only parts on these layers (all when empty)
};

// Reads the file (at most kMaxDxfBytes) and opens it in App as a new active document named
// after the file, with the parts selected. Raises EDxfError.
inline constexpr std::size_t kMaxDxfBytes = std::size_t(64) << 20;
std::shared_ptr<const TDxfSource> OpenDxfFile(hostsim::TSimulatedIllustrator& App, const std::string& Path,
                                              const TDxfOpenOptions& Options = {});
std::shared_ptr<const TDxfSource> OpenDxfText(hostsim::TSimulatedIllustrator& App, const std::string& Text,
                                              const std::string& Path, const TDxfOpenOptions& Options = {});

// What opening left out ("<what> (<why>)"), and whether the units were assumed.
const std::vector<std::string>& DxfSkippedItems(const TDxfSource& Source);
bool DxfUnitsAssumed(const TDxfSource& Source);

// The file's text with the result layers of its document in DocumentState (the simulated
// application's DocumentState() text). Raises EDxfError when that document is not open.
std::string WriteDxfText(const TDxfSource& Source, const std::string& DocumentState);

// Writes through a temporary file renamed into place.
void SaveDxfFile(hostsim::TSimulatedIllustrator& App, const TDxfSource& Source, const std::string& Path);

}  // namespace lumar::formats
