// IllustratorStandIn.exe            serve (also as COM starts it: /Automation, -Embedding)
// IllustratorStandIn.exe --open F   open the SVG file F in the running stand-in (started
//                                   through COM when none runs)
// IllustratorStandIn.exe --quit     ask the running stand-in to quit

#include <string>
#include <vector>

#include "platform/uPlatform.h"
#include "standin/uStandInServer.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = lumar::platform::ProgramArguments(argc, argv);
  if (args.size() >= 2 && args[0] == "--open") return lumar::standin::OpenInStandIn(args[1]);
  if (!args.empty() && args[0] == "--quit") return lumar::standin::QuitStandIn();
  return lumar::standin::Serve();
}
