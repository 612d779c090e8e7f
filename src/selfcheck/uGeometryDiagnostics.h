#pragma once

#include <string>

namespace lumar {

// Runs the built-in geometry acceptance checks in their fixed order, writing one PASS line
// per check and "SUCCESS: <n> geometry checks passed." to standard output; returns the count.
// The first failing check raises Exception "FAIL: <name>". ForcedFailure names a check to
// fail on purpose (tests of the log and runner only).
int RunGeometryChecks(const std::string& ForcedFailure = "");

}  // namespace lumar
