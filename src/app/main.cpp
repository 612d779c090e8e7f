#include <string>
#include <vector>

#include "app/uProgramStart.h"
#ifndef _WIN32
#include "hostsim/uSimulatedHost.h"
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
  // No Illustrator runs here: the built-in simulated one is registered before anything looks
  // for installations, in every mode.
  lumar::hostsim::InstallBuiltInHost();
#endif
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return lumar::RunProgram(args);
}
