#include "formats/dxf/uDxfRead.h"
#include "fuzz/FuzzReaders.h"

// A DXF file read into outlines (dxflib and the reader behind it).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumar;
  fuzz::ReadOrRefuse([&] { formats::ReadDxf(fuzz::Text(data, size)); });
  return 0;
}
