#pragma once

#include <string>
#include <vector>

namespace lumar {

// Command-line switches compare without regard to ASCII letter case.
bool SameSwitch(const std::string& Argument, const char* Switch);

// "-job-test" or "/job-test" in any letter case: the engine's per-run diagnostic lines.
bool IsJobTestSwitch(const std::string& Argument);

// "-h", "--help" or "/?": the program's usage.
bool IsHelpSwitch(const std::string& Argument);

// Whether the window can be shown: always on Windows; elsewhere when an X or Wayland display
// is named or Qt is told which platform to draw on (QT_QPA_PLATFORM, e.g. offscreen, or its
// switch "-platform" among Args).
bool WindowCanOpen(const std::vector<std::string>& Args);

// Whether the program's standard output is a terminal (a live progress line can be redrawn).
bool StandardOutputIsTerminal();

}  // namespace lumar
