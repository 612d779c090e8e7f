#pragma once

// The program's entry: picks one mode from the first argument (ASCII case ignored):
// "--self-test" (offline checks), "--illustrator-test" (live round trip), "--ui-test" (window
// start-up check), "nest" (the whole job on an SVG file, see uNestCommand.h), "--help" (the
// usage), an SVG file (the window with that document), anything else opens the window.
// Check modes write their log (CR LF lines) beside the executable unless a path is given,
// and return 0 on success, 1 on failure.

#include <string>
#include <vector>

#include "app/uCommandLine.h"

namespace lumar {

int RunProgram(const std::vector<std::string>& Args);

// What "--help" prints: every mode, then the options of "nest".
std::string ProgramUsage();

// Check modes: offline self-checks (Live false) or the live Illustrator round trip.
int RunTests(const std::vector<std::string>& Args, bool Live);

// The window (or, with SmokeTest, its start-up check). Defined with the window code. With a
// DocumentPath (an SVG file) the simulated Illustrator opens it first and every successful
// export saves it beside the input.
int RunWindow(const std::vector<std::string>& Args, bool SmokeTest, const std::string& DocumentPath = "");

}  // namespace lumar
