#include <iostream>
#include <string>
#include <vector>

#include "app/uProgramStart.h"
#include "geometry/uExceptions.h"
#include "platform/uPlatform.h"
#ifndef _WIN32
#include "hostsim/uSimulatedHost.h"
#endif

int main(int argc, char** argv) {
  try {
#ifndef _WIN32
    // No Illustrator runs here: the built-in simulated one is registered before anything looks
    // for installations, in every mode.
    lumar::hostsim::InstallBuiltInHost();
#endif
    return lumar::RunProgram(lumar::platform::ProgramArguments(argc, argv));
  } catch (const std::exception& error) {
    // Each mode reports its own failures; this is the last stop before the runtime's abort.
    std::cerr << "lumar: " << lumar::FailureText(error) << "\n";
    return 1;
  }
}
