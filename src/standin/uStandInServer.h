#pragma once

// The stand-in's two sides: the server (the automation object's class registered with COM and
// entered in the running object table until a client calls Quit) and the small client
// commands the tests use to drive it.

#include <string>

namespace lumar::standin {

// Serves until Quit; returns the process's exit code.
int Serve();

// Opens File (an SVG file) in the running stand-in, starting one through COM activation when
// none runs, and prints the version and the number of open documents.
int OpenInStandIn(const std::string& File);

// Asks the running stand-in to quit; succeeds when none runs.
int QuitStandIn();

}  // namespace lumar::standin
