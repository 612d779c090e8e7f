#include "formats/dxf/uDxfDocument.h"
#include "fuzz/FuzzReaders.h"
#include "hostsim/uSimulatedIllustrator.h"

// A DXF file opened in a fresh simulated Illustrator, a small layout made of its selected
// parts (as the export makes one: a result layer with a sheet frame and turned, moved
// duplicates), and the file written back with it.
namespace {

constexpr char kExport[] =
    "var d = app.activeDocument, s = d.selection, l = d.layers.add(); l.name = 'NESTING_RESULT_F';"
    "var f = l.pathItems.rectangle(0, 0, 1000, 500); f.name = 'LEVHA_1'; f.filled = false; f.stroked = true;"
    "for (var i = 0; i < s.length && i < 8; i++) {"
    "  var c = s[i].duplicate(l, ElementPlacement.PLACEATEND); var m = app.getRotationMatrix(90 * i + 30);"
    "  m.mValueTX = 20 * i; m.mValueTY = -10 * i;"
    "  c.transform(m, true, true, true, true, 100, Transformation.DOCUMENTORIGIN); } s.length";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumar;
  hostsim::TSimulatedIllustrator app;
  fuzz::ReadOrRefuse([&] {
    const auto source = formats::OpenDxfText(app, fuzz::Text(data, size), "fuzz.dxf");
    app.DoJavaScript(kExport);
    formats::WriteDxfText(*source, app.DocumentState());
  });
  return 0;
}
