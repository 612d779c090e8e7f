#pragma once

// Shared by the tests of the session, of the windows and the screenshot tool, without a
// toolkit: a simulated Illustrator with a document of parts built through its scripting
// model, and small layouts for the preview.

#include <memory>
#include <string>

#include "hostsim/uSimulatedHost.h"
#include "nesting/uNestModels.h"

namespace lumar::testing {

// A script for the simulated host's DoJavaScript that opens a new document and selects the
// art that Body builds. Body may call, with lengths in millimetres (document coordinates, y
// up, origin at the artboard's lower left):
//   rect(name, x, y, w, h)              a rectangle path
//   disc(name, cx, cy, r)               a circle path
//   plate(name, x, y, w, h, r)          a rectangle with a centred round hole (compound path)
//   ring(name, cx, cy, outer, inner)    an annulus (compound path)
//   ell(name, x, y, w, h, t)            an L of legs w and h, thickness t (straight path)
// Every item is selected when made. The script's value is the number of selected items.
std::string DocumentScript(const std::string& Body);

// The parts of the screenshot and the whole-flow test: plates, rings and discs that fit
// in the rings' holes, L shapes, and one strip longer than the sheet below.
std::string ShowcaseBody();
inline constexpr double kShowcaseSheetWidth = 420;
inline constexpr double kShowcaseSheetHeight = 300;

// A simulated machine with one registered, running Illustrator (the built-in installation).
struct TSimulatedMachine {
  TSimulatedMachine();
  hostsim::TSimulatedEnvironment Environment;
  std::shared_ptr<hostsim::TSimulatedIllustrator> App;
};

// A second installation beside the built-in one: Illustrator 27 (27.1.0, build 683) under
// its own ProgID, to be added to a machine and started there.
hostsim::TSimulatedInstall OlderIllustrator();

// A layout of TotalCount parts on a sheet of Width x Height mm with nothing placed yet.
TNestResult SheetLayout(double Width, double Height, int TotalCount);

// A square of Size mm with its lower-left corner at (X, Y); a hole runs the other way round.
TPolygonContour SquareContour(double X, double Y, double Size, bool Hole = false);

}  // namespace lumar::testing
