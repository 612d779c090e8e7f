#pragma once

// Writing an SVG document opened with OpenSvgFile back to a file.
//
// The file's own text stays byte for byte as it was; every layer that was added to the
// simulated document since it was opened (the export's "NESTING_RESULT_…" layers) is
// appended before the root's end tag as an Inkscape layer <g>. Inside it, an item that is a
// copy of an opened element (it carries that element's tag) is written as a copy of the
// element's own markup inside <g transform="matrix(…)">: the item's accumulated transform
// taken from document coordinates (points, y up) into the root's user space (y down),
// composed with the transforms of the element's former ancestors, so fills, strokes and
// gradients survive; the properties it inherited from those ancestors go into the wrapper's
// style, and ids inside the copy are renamed apart. Other items (the sheet frame) are written
// as paths from their points.

#include <string>

#include "hostsim/uSimulatedIllustrator.h"
#include "formats/svg/uSvgGeometry.h"

namespace lumar::formats {

using hostsim::TSimulatedIllustrator;

class TSvgSource;

// The text of the file for the document of Source in DocumentState (the simulated
// application's DocumentState() text). Raises ESvgError when that document is no longer open.
std::string WriteSvgText(const TSvgSource& Source, const std::string& DocumentState);

// Writes the document of Source in App to Path: into a temporary file in the same folder,
// then renamed into place, so Path holds either its old content or the whole new file.
// Raises ESvgError with the path on failure.
void SaveSvgFile(TSimulatedIllustrator& App, const TSvgSource& Source, const std::string& Path);

}  // namespace lumar::formats
