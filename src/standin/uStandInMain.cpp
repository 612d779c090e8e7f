// IllustratorStandIn.exe            serve (also as COM starts it: /Automation, -Embedding)
// IllustratorStandIn.exe --open F   open the SVG file F in the running stand-in (started
//                                   through COM when none runs)
// IllustratorStandIn.exe --quit     ask the running stand-in to quit

#include <cstring>
#include <string>

#include "standin/uStandInServer.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--open") == 0) return lumar::standin::OpenInStandIn(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "--quit") == 0) return lumar::standin::QuitStandIn();
  return lumar::standin::Serve();
}
