#pragma once

// The stand-in's automation objects, over one simulated Illustrator (the Duktape heap with the
// scripting object model). Application: Version, Name, Documents, ActiveDocument,
// DoJavaScript(Script [, Arguments [, ExecutionMode]]), Open(File) for an SVG file (the
// test's entry; Illustrator's own Open takes any file it reads), Quit. Documents: Count.
// Document: Name. One Document object per open document for its whole life, so the
// caller's proxies compare equal exactly when the documents are the same.

#include <map>
#include <memory>

#include "hostsim/uSimulatedIllustrator.h"
#include "standin/uDispatchObject.h"

namespace lumar::standin {

class TApplicationObject final : public TDispatchObject {
 public:
  // OnQuit runs when a client calls Quit (the server then leaves its message loop).
  TApplicationObject(std::shared_ptr<hostsim::TSimulatedIllustrator> App, void (*OnQuit)());
  ~TApplicationObject() override;

 protected:
  void Call(int Member, WORD Flags, const TArguments& Arguments, VARIANT* Result) override;

 private:
  IDispatch* ActiveDocument();

  std::shared_ptr<hostsim::TSimulatedIllustrator> FApp;
  void (*FOnQuit)();
  IDispatch* FDocuments;
  // Simulated document identity -> its COM object (one reference held here).
  std::map<void*, IDispatch*> FDocumentObjects;
};

}  // namespace lumar::standin
