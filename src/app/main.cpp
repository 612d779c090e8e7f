#include <string>
#include <vector>

#include "app/uProgramStart.h"
#include "platform/uPlatform.h"
#ifndef _WIN32
#include "hostsim/uSimulatedHost.h"
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
  // No Illustrator runs here: the built-in simulated one is registered before anything looks
  // for installations, in every mode.
  lumar::hostsim::InstallBuiltInHost();
#endif
  return lumar::RunProgram(lumar::platform::ProgramArguments(argc, argv));
}
