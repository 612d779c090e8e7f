/*
 * Runs script text in a Duktape heap owned by the object and reports the outcome as a COM
 * automation server would. The constructor loads the object model and then configures it; after
 * that, both script entry points go through Run, while the queries call host functions by name and
 * turn their text replies into numbers. The heap, the connection flag and the script counters
 * share FLock. It is not recursive, so code that holds it must not call another public method that
 * locks.
 */
#include "hostsim/uSimulatedIllustrator.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/uComErrors.h"

namespace lumar::hostsim {
namespace {

// Stops scripts that allocate without end. An SVG document at the reader's limits
// (uSvgImport.h) peaked at 482 MB through read and export; this leaves room above that.
constexpr std::size_t kHeapLimitBytes = std::size_t(768) << 20;
constexpr char kModelResource[] = "LUMAR_HOSTSIM_MODEL";

// Being noreturn lets Run end in its catch block without a return value.
[[noreturn]] void RaiseScriptFailure(const EScriptError& Error) {
  throw platform::EOleSysError(Error.Message(), platform::kHrDispException);
}

// With LUMAR_SCRIPT_LOG naming a folder, every script sent through DoJavaScript is also
// written there (script-<process>-<n>.js), for the tests that check the scripts with an
// ECMAScript 3 parser.
void LogScript(const std::string& Code) {
  // Read once per process, so changing the variable after the first logged script has no effect.
  static const char* folder = std::getenv("LUMAR_SCRIPT_LOG");
  if (!folder || !*folder) return;
  static const std::string process = std::to_string(std::random_device{}());
  // Atomic because the counter is shared by the simulated applications of the process, while each
  // one holds a lock of its own.
  static std::atomic<int> count{0};
  const std::string path = std::string(folder) + "/script-" + process + "-" + std::to_string(++count) + ".js";
  std::ofstream(path, std::ios::binary) << Code;
}

}  // namespace

TSimulatedIllustrator::TSimulatedIllustrator(TSimulatedAppInfo Info, std::size_t HeapLimitBytes)
    : FInfo(std::move(Info)), FHeap(HeapLimitBytes ? HeapLimitBytes : kHeapLimitBytes) {
  // The model has to be in the heap before configure, which is called by name like the later
  // queries.
  FHeap.LoadHost(platform::LoadRawResource(kModelResource), "illustrator_model.js");
  FHeap.CallHost("configure", {FInfo.Version, FInfo.BuildNumber, FInfo.Name, FInfo.Path});
}

TSimulatedIllustrator::~TSimulatedIllustrator() = default;

// Call with FLock held, because Disconnect writes the flag under it. The fixture and inspection
// methods skip this check, so state can still be examined after a disconnect.
void TSimulatedIllustrator::RequireConnected() const {
  if (!FConnected)
    throw platform::EOleSysError("RPC sunucusu kullanılamıyor.", platform::kHrServerUnavailable);
}

std::string TSimulatedIllustrator::Version() {
  std::lock_guard<std::mutex> guard(FLock);
  RequireConnected();
  return FInfo.Version;
}

std::int32_t TSimulatedIllustrator::DocumentsCount() {
  std::lock_guard<std::mutex> guard(FLock);
  RequireConnected();
  return static_cast<std::int32_t>(std::stol(FHeap.CallHost("documentCount")));
}

platform::TObjectIdentity TSimulatedIllustrator::ActiveDocumentIdentity() {
  std::lock_guard<std::mutex> guard(FLock);
  RequireConnected();
  long long id = std::stoll(FHeap.CallHost("activeDocumentId"));
  if (id == 0) throw platform::EOleSysError("No such element", platform::kHrDispException);
  // The first request for an id creates an empty slot, filled below. Later requests return the
  // same stored object; a new one each time would make the same document look changed to callers
  // that compare identities.
  auto& identity = FDocumentIdentities[id];
  if (!identity) identity = std::make_shared<long long>(id);
  return identity;
}

std::string TSimulatedIllustrator::Run(const std::string& Code, const char* ChunkName, bool Fixture) {
  std::lock_guard<std::mutex> guard(FLock);
  RequireConnected();
  // Fixture scripts leave the count, the last script and the log untouched. A failing ordinary
  // script is still counted, since this happens before evaluation.
  if (!Fixture) {
    ++FScriptCalls;
    FLastScript = Code;
    LogScript(Code);
  }
  try {
    FHeap.CallHost("prepareRun");
    std::string result = FHeap.Evaluate(Code, ChunkName, Fixture);
    // A script that catches the engine's out-of-memory error (the bridge returns every error as
    // its reply) ran out of memory all the same.
    if (FHeap.RanOutOfMemory(result)) throw EScriptError(FHeap.OutOfMemoryText());
    return result;
  } catch (const EScriptError& error) {
    // Also receives the out-of-memory error thrown inside the try, so both kinds of failure reach
    // the caller as EOleSysError.
    RaiseScriptFailure(error);
  }
}

std::string TSimulatedIllustrator::DoJavaScript(const std::string& Code) {
  return Run(Code, "DoJavaScript", false);
}

std::string TSimulatedIllustrator::RunFixtureScript(const std::string& Code) {
  return Run(Code, "fixture", true);
}

void TSimulatedIllustrator::InjectFault(const std::string& Operation, int Nth, const std::string& Message) {
  std::lock_guard<std::mutex> guard(FLock);
  FHeap.CallHost("injectFault", {Operation, std::to_string(Nth), Message});
}

void TSimulatedIllustrator::ClearFaults() {
  std::lock_guard<std::mutex> guard(FLock);
  FHeap.CallHost("clearFaults");
}

int TSimulatedIllustrator::LayerCount() {
  std::lock_guard<std::mutex> guard(FLock);
  return std::stoi(FHeap.CallHost("layerCount"));
}

std::string TSimulatedIllustrator::DocumentState() {
  std::lock_guard<std::mutex> guard(FLock);
  return FHeap.CallHost("describe");
}

// Waits for a running script to finish, as both take FLock. Nothing here sets the flag back.
void TSimulatedIllustrator::Disconnect() {
  std::lock_guard<std::mutex> guard(FLock);
  FConnected = false;
}

std::size_t TSimulatedIllustrator::ScriptHeapPeakBytes() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FHeap.PeakBytesInUse();
}

std::int64_t TSimulatedIllustrator::ScriptCalls() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FScriptCalls;
}

std::string TSimulatedIllustrator::LastScript() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FLastScript;
}

}  // namespace lumar::hostsim
