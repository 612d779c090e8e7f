#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "hostsim/uDuktapeHeap.h"
#include "platform/uPlatform.h"

namespace lumar::hostsim {

// What a simulated application reports about itself.
struct TSimulatedAppInfo {
  std::string Version = "29.0.0";
  std::string BuildNumber = "simulated";
  std::string Name = "Lumar Simulated Illustrator";
  std::string Path = "C:\\Program Files\\Lumar\\Simulated Illustrator";
};

// The built-in stand-in for Illustrator's application object. DoJavaScript runs the code in
// this application's own Duktape heap, which holds the scripting object model
// (illustrator_model.js); documents and everything in them live there between calls.
// Before every run the heap loses the members ExtendScript lacks (JSON, the ES5 array,
// string, object and function extras, Date.now, the ES6 globals). The result is
// String(completion value of the last statement); a script that does not compile or throws
// makes the call fail with EOleSysError (DISP_E_EXCEPTION) carrying the script's error text.
// Calls are serialised by a lock, as COM serialises calls into the application's apartment.
class TSimulatedIllustrator final : public platform::IAutomationApp {
 public:
  // HeapLimitBytes caps the script engine's memory; 0 takes the default, 768 MB. A script
  // that runs out of it fails with the engine's out-of-memory text (TDuktapeHeap), also when
  // the script caught the engine's error and returned it.
  explicit TSimulatedIllustrator(TSimulatedAppInfo Info = {}, std::size_t HeapLimitBytes = 0);
  ~TSimulatedIllustrator() override;

  std::string Version() override;
  std::int32_t DocumentsCount() override;
  // One identity per document for its whole life; fails when no document is open.
  platform::TObjectIdentity ActiveDocumentIdentity() override;
  std::string DoJavaScript(const std::string& Code) override;

  // --- for tests and fixtures; not part of the automation surface ---

  // Runs Code like DoJavaScript, with the model's host object as the global "host"
  // (host.addDocument(options), host.build(container, blueprint), host.setFile(doc, path),
  // host.setScaleFactor(doc, factor), host.options.uuids = false: see illustrator_model_host.js).
  std::string RunFixtureScript(const std::string& Code);
  // The Nth call (1 = the next) of Operation from now on throws a script error with Message.
  // Operations: "duplicate", "transform" (also rotate, resize), "translate" (also position,
  // left, top), "remove", "move", "layers.add", "layer.remove", "pathItems.add",
  // "rectangle", "ellipse", "groupItems.add", "compoundPathItems.add", "setEntirePath",
  // "pathPoints.add", "pathPoints.remove", "pathPoint", "name", "hidden", "locked",
  // "visible", "closed", "guides", "clipping", "filled", "stroked", "evenodd", "strokeWidth",
  // "clipped", "artboards.add", "artboards.remove", "artboardRect", "documents.add", "close".
  void InjectFault(const std::string& Operation, int Nth, const std::string& Message);
  void ClearFaults();
  // Top-level layers of the active document; 0 without a document.
  int LayerCount();
  // Canonical text of the whole state (coordinate system, every open document with its
  // artboards, active layer and layer tree, every item with its flags and points): equal
  // texts mean equal states. Selection flags count; the saved flag does not.
  std::string DocumentState();
  // After this, every call fails as a vanished COM server does (RPC_S_SERVER_UNAVAILABLE).
  void Disconnect();
  // The most memory the script engine has held at once (bytes).
  std::size_t ScriptHeapPeakBytes() const;
  // DoJavaScript calls so far, and the code of the last one.
  std::int64_t ScriptCalls() const;
  std::string LastScript() const;
  const TSimulatedAppInfo& Info() const { return FInfo; }

 private:
  void RequireConnected() const;
  std::string Run(const std::string& Code, const char* ChunkName, bool Fixture);

  TSimulatedAppInfo FInfo;
  mutable std::mutex FLock;
  TDuktapeHeap FHeap;
  std::map<long long, platform::TObjectIdentity> FDocumentIdentities;
  bool FConnected = true;
  std::int64_t FScriptCalls = 0;
  std::string FLastScript;
};

}  // namespace lumar::hostsim
