#pragma once

#include <string>

namespace lumar {

// Command-line switches compare without regard to ASCII letter case.
bool SameSwitch(const std::string& Argument, const char* Switch);

// "-job-test" or "/job-test" in any letter case: the engine's per-run diagnostic lines.
bool IsJobTestSwitch(const std::string& Argument);

}  // namespace lumar
