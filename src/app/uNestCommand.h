#pragma once

// "lumar nest": the whole job on an SVG file, without a window. The file is opened in the
// built-in simulated Illustrator; then, on the calling thread, the same steps the worker
// takes: connect (ConnectPreferredIllustrator), read the selection (TIllustratorDocument),
// nest (CalculateNest), export; the document is saved to the output file and the layout can
// be drawn as the window's preview draws it.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace lumar {

namespace hostsim {
class TSimulatedIllustrator;
}

// Args as the program got them, "nest" first. Writes the progress texts, the summary line
// and the output path to Out, errors (Turkish) to Err. LiveProgress redraws one progress line
// in place (for a terminal); otherwise progress comes as plain lines. Returns 0 on success, 1
// when the job fails, 2 for bad arguments (with the usage text).
int RunNestCommand(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err,
                   bool LiveProgress = false);
int RunNestCommand(const std::vector<std::string>& Args);

// The usage text of "lumar nest".
std::string NestUsage();

// "dir/name.svg" -> "dir/name.nested.svg", "dir/name.dxf" -> "dir/name.nested.dxf" (any
// other extension is kept before ".nested.svg").
std::string DefaultNestedPath(const std::string& Input);

// Whether the argument names an SVG or a DXF file (by its extension, letter case ignored).
bool IsSvgPath(const std::string& Argument);
bool IsDxfPath(const std::string& Argument);

// For the window: opens Path (SVG or DXF) in the built-in simulated Illustrator as the active
// document (default selection). The result, called with the window's status text after each
// successful export, saves the document to DefaultNestedPath(Path) and returns the status
// to show instead. Call on the main thread before the window starts its worker.
std::function<std::string(const std::string& Status)> OpenDrawingForWindow(const std::string& Path);
// The same in a given simulated application.
std::function<std::string(const std::string& Status)> OpenDrawingForWindow(
    const std::string& Path, std::shared_ptr<hostsim::TSimulatedIllustrator> App);

}  // namespace lumar
