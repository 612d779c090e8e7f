#pragma once

#include <string>

namespace lumar {

// Runs the built-in nesting checks end to end on small known jobs and the engine's building
// blocks, writing PASS lines, the dense-job timing line and "SUCCESS: <n> nesting checks
// passed."; returns the count. The first failure raises. ForcedFailure as for the geometry
// checks.
int RunNestingChecks(const std::string& ForcedFailure = "");

}  // namespace lumar
