// Timing of the Illustrator link on the simulated host: a read of many selected Bezier parts
// and an export of as many placements, each split into the time spent in the script engine
// and the time spent on our side (request writing, reply parsing, flattening, regions).
//
//   illustrator_bench [parts] [points per part] [repetitions]

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostsim/uSimulatedIllustrator.h"
#include "illustrator/uIllustratorDocument.h"
#include "illustrator/uIllustratorDocumentPayload.h"

namespace {

using Clock = std::chrono::steady_clock;
using lumar::hostsim::TSimulatedIllustrator;

double Seconds(Clock::duration Span) { return std::chrono::duration<double>(Span).count(); }

// Processor time of this process, which a busy machine does not inflate as it does the
// elapsed time (the program runs on one thread).
double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Forwards to the simulated application and adds up the time its scripts take.
class TTimedApp final : public lumar::platform::IAutomationApp {
 public:
  // The simulated host is shared, not owned alone: main keeps its own pointer to the same object
  // and can call it directly, past the timing.
  explicit TTimedApp(std::shared_ptr<TSimulatedIllustrator> Inner) : FInner(std::move(Inner)) {}
  std::string Version() override { return FInner->Version(); }
  std::int32_t DocumentsCount() override { return FInner->DocumentsCount(); }
  lumar::platform::TObjectIdentity ActiveDocumentIdentity() override { return FInner->ActiveDocumentIdentity(); }
  // ScriptSeconds grows with each call while the two sizes are overwritten, so after an operation
  // that runs several scripts the time covers all of them and the sizes only the last. A call that
  // throws adds nothing.
  std::string DoJavaScript(const std::string& Code) override {
    const auto start = Clock::now();
    std::string reply = FInner->DoJavaScript(Code);
    ScriptSeconds += Seconds(Clock::now() - start);
    RequestBytes = Code.size();
    ReplyBytes = reply.size();
    return reply;
  }
  // Running sum over calls; the caller sets it to zero before each operation it wants to measure.
  double ScriptSeconds = 0;
  std::size_t RequestBytes = 0;
  std::size_t ReplyBytes = 0;

 private:
  std::shared_ptr<TSimulatedIllustrator> FInner;
};

// Parts star-shaped smooth outlines of Points nodes each, on a grid, all selected.
std::string BuildScript(int Parts, int Points) {
  // Cells are 150 wide, 40 to a row, with the centre at 75: part 41 falls in column 1, row 1,
  // centred at (225, 225). Nodes alternate between radius 60 and 50, so those of neighbouring
  // parts stay at least 30 apart. Both handles lie on the tangent, 3 units either side of the
  // node, which keeps each node smooth.
  return "var parts = " + std::to_string(Parts) + ", nodes = " + std::to_string(Points) + R"(;
host.addDocument({name: 'Bench.ai', width: 20000, height: 20000});
for (var p = 0; p < parts; p++) {
  var cx = (p % 40) * 150 + 75, cy = Math.floor(p / 40) * 150 + 75, pts = [];
  for (var i = 0; i < nodes; i++) {
    var a = 2 * Math.PI * i / nodes, r = i % 2 ? 50 : 60;
    var x = cx + r * Math.cos(a), y = cy + r * Math.sin(a);
    var tx = -Math.sin(a) * 3, ty = Math.cos(a) * 3;
    pts.push([[x, y], [x - tx, y - ty], [x + tx, y + ty]]);
  }
  host.build(null, {kind: 'path', name: 'P' + p, selected: true, points: pts});
}
'built')";
}

// Takes a copy, so sorting leaves the caller's run order alone. Needs at least one value; for an
// even count it gives the upper of the middle two, e.g. the third smallest of four.
double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int parts = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int points = argc > 2 ? std::atoi(argv[2]) : 40;
  const int repetitions = argc > 3 ? std::atoi(argv[3]) : 3;
  constexpr double kTolerance = 0.1;

  auto simulated = std::make_shared<TSimulatedIllustrator>();
  // The fixture is built on the simulated host itself, before the timing wrapper exists, so its
  // cost enters no figure.
  simulated->RunFixtureScript(BuildScript(parts, points));
  auto timed = std::make_shared<TTimedApp>(simulated);
  lumar::TIllustratorDocument document(timed);

  // One entry per repetition in each vector; read keeps just the parts of the last run.
  std::vector<double> readTotal, readScript, parse, regions, exportTotal, exportScript, readProcessor, exportProcessor;
  std::vector<lumar::TNestPart> read;
  for (int run = 0; run < repetitions; ++run) {
    timed->ScriptSeconds = 0;
    std::string name;
    const auto start = Clock::now();
    const double processor = ProcessorSeconds();
    read = document.ReadSelection(kTolerance, {}, name);
    readTotal.push_back(Seconds(Clock::now() - start));
    readProcessor.push_back(ProcessorSeconds() - processor);
    readScript.push_back(timed->ScriptSeconds);

    // The C++ side again piece by piece, on the same reply.
    const std::string reply = simulated->DoJavaScript(
        lumar::BridgeCall(lumar::platform::LoadRawResource("LUMAR_BRIDGE"), "read", "null"));
    // The reply was fetched from the simulated host directly, so ReplyBytes still describes
    // ReadSelection's last script, and the fetch stays outside the parse time.
    const auto parseStart = Clock::now();
    const nlohmann::json outer = lumar::ParseObject(reply);
    // The snapshot is JSON text held as a string inside the reply, hence the second parse. The
    // reference avoids timing a copy of that string and stays valid as long as outer lives.
    const nlohmann::json snapshot = lumar::ParseObject(outer["snapshot"].get_ref<const std::string&>());
    parse.push_back(Seconds(Clock::now() - parseStart));
    const auto regionStart = Clock::now();
    for (const auto& part : snapshot["parts"]) lumar::ReadRegion(part["geometry"], kTolerance, {});
    regions.push_back(Seconds(Clock::now() - regionStart));
  }
  std::size_t vertices = 0;
  for (const auto& part : read)
    for (const auto& contour : part.Geometry.Contours) vertices += contour.Polygon.Points.size();
  std::printf("read: %d parts x %d Bezier nodes, tolerance %.2f mm -> %zu polygon vertices, reply %zu bytes\n",
              parts, points, kTolerance, vertices, timed->ReplyBytes);
  // The C++ share is a difference of medians, which may come from different runs: totals 1.0, 1.2,
  // 1.1 and scripts 0.5, 0.9, 0.4 give 1.1 − 0.5 = 0.6. Processor time spans the whole call,
  // script included.
  std::printf("  total %.3f s = script %.3f s + C++ %.3f s (median of %d; processor time %.3f s)\n",
              Median(readTotal), Median(readScript), Median(readTotal) - Median(readScript), repetitions,
              Median(readProcessor));
  std::printf("  C++ pieces: parse reply and snapshot %.3f s, flatten and build regions %.3f s\n", Median(parse),
              Median(regions));

  lumar::TNestResult layout;
  layout.Settings = lumar::DefaultNestSettings();
  layout.Settings.SheetWidth = 6000;
  layout.Settings.SheetHeight = 6000;
  // A fixed grid stands in for a nesting run. Integer division picks the row: part 41 gets 90° and
  // translation (110, 110).
  for (int i = 0; i < parts; ++i) {
    lumar::TNestPlacement placement;
    placement.PartIndex = i;
    placement.Angle = (i % 4) * 90.0;
    placement.Translation = lumar::TPointD{50.0 + (i % 40) * 60.0, 50.0 + (i / 40) * 60.0};
    layout.Placements.push_back(placement);
  }
  for (int run = 0; run < repetitions; ++run) {
    timed->ScriptSeconds = 0;
    const auto start = Clock::now();
    const double processor = ProcessorSeconds();
    const std::string receipt = document.ExportNest(layout);
    exportTotal.push_back(Seconds(Clock::now() - start));
    exportProcessor.push_back(ProcessorSeconds() - processor);
    exportScript.push_back(timed->ScriptSeconds);
    // Printed after this run's times are stored, so the output is not measured.
    if (run == 0) std::printf("export: %s, request %zu bytes\n", receipt.c_str(), timed->RequestBytes);
  }
  std::printf("  total %.3f s = script %.3f s + C++ %.3f s (median of %d; processor time %.3f s)\n",
              Median(exportTotal), Median(exportScript), Median(exportTotal) - Median(exportScript), repetitions,
              Median(exportProcessor));
  return 0;
}
