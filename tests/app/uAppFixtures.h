#pragma once

// Shared by the window tests and the screenshot tool: the Qt application (off screen), a
// simulated Illustrator with a document of parts built through its scripting model, and
// waiting for queued callbacks.

#include <functional>
#include <memory>
#include <string>

#include <QApplication>

#include "hostsim/uSimulatedHost.h"

namespace lumar::testing {

// The process's QApplication, created on first use on the calling (main) thread; off screen
// unless QT_QPA_PLATFORM says otherwise. Leaves C number formatting at the "C" locale.
QApplication& TestApplication();

// Runs the Qt event loop until Condition holds or TimeoutMs passes; returns Condition().
bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 60000);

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

}  // namespace lumar::testing
