#include "formats/svg/uSvgImport.h"
#include "fuzz/FuzzReaders.h"
#include "hostsim/uSimulatedIllustrator.h"

// An SVG file opened as "lumar nest" opens it: into a fresh simulated Illustrator, with the
// default selection.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumar;
  hostsim::TSimulatedIllustrator app;
  fuzz::ReadOrRefuse([&] { formats::OpenSvgText(app, fuzz::Text(data, size), "fuzz.svg"); });
  return 0;
}
