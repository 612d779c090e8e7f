#pragma once

// Shared by the window tests and the screenshot tool: the Qt application (off screen) and
// waiting for queued callbacks; the simulated Illustrator comes with uHostFixtures.

#include <functional>
#include <memory>
#include <string>

#include <QApplication>

#include "session/uHostFixtures.h"

namespace lumar::testing {

// The process's QApplication, created on first use on the calling (main) thread; off screen
// unless QT_QPA_PLATFORM says otherwise. Leaves C number formatting at the "C" locale.
QApplication& TestApplication();

// Runs the Qt event loop until Condition holds or TimeoutMs passes; returns Condition().
bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 60000);

}  // namespace lumar::testing
