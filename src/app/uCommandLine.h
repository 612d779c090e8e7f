#pragma once

#include <string>

namespace lumar {

// Command-line switches compare without regard to ASCII letter case.
bool SameSwitch(const std::string& Argument, const char* Switch);

// "-job-test" or "/job-test" in any letter case: the engine's per-run diagnostic lines.
bool IsJobTestSwitch(const std::string& Argument);

// Whether the program's standard output is a terminal (a live progress line can be redrawn).
bool StandardOutputIsTerminal();

}  // namespace lumar
