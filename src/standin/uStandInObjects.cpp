/*
 * Maps automation calls from COM clients onto one shared simulated Illustrator.
 * TApplicationObject::Call checks that a member is used as the property or method it is, asks the
 * simulation and packs the answer into the result variant. Document objects are made on first
 * request and then kept for reuse, while quitting is passed to the callback given at construction.
 */
#include "standin/uStandInObjects.h"

#include "formats/svg/uSvgImport.h"
#include "platform/uComErrors.h"

namespace lumar::standin {
namespace {

// The values index the name list in TApplicationObject's constructor, so both must keep the same
// order: DoJavaScript is the fifth name there and amDoJavaScript is 4.
enum TApplicationMember { amVersion, amName, amDocuments, amActiveDocument, amDoJavaScript, amOpen, amQuit };

class TDocumentsObject final : public TDispatchObject {
 public:
  explicit TDocumentsObject(std::shared_ptr<hostsim::TSimulatedIllustrator> App)
      : TDispatchObject({L"Count"}), FApp(std::move(App)) {}

 protected:
  void Call(int Member, WORD Flags, const TArguments& Arguments, VARIANT* Result) override {
    SetLong(Result, FApp->DocumentsCount());
  }

 private:
  std::shared_ptr<hostsim::TSimulatedIllustrator> FApp;
};

// Only its identity matters to the program; it keeps the simulated document's identity alive.
class TDocumentObject final : public TDispatchObject {
 public:
  explicit TDocumentObject(platform::TObjectIdentity Identity) : TDispatchObject({}), FIdentity(std::move(Identity)) {}

 protected:
  void Call(int, WORD, const TArguments&, VARIANT*) override {}

 private:
  platform::TObjectIdentity FIdentity;
};

// Tests the bit rather than equality, because a client may send DISPATCH_METHOD |
// DISPATCH_PROPERTYGET (1 | 2 = 3), which passes both this and IsMethod.
bool IsPropertyGet(WORD Flags) { return (Flags & DISPATCH_PROPERTYGET) != 0; }
bool IsMethod(WORD Flags) { return (Flags & DISPATCH_METHOD) != 0; }

void RequireGet(WORD Flags) {
  if (!IsPropertyGet(Flags))
    throw platform::EOleSysError("Salt okunur özellik", static_cast<std::int32_t>(DISP_E_MEMBERNOTFOUND));
}

void RequireMethod(WORD Flags) {
  if (!IsMethod(Flags)) throw platform::EOleSysError("Yöntem", static_cast<std::int32_t>(DISP_E_MEMBERNOTFOUND));
}

}  // namespace

// FDocuments is built from FApp because App has been moved from by then; this relies on FApp being
// declared before FDocuments.
TApplicationObject::TApplicationObject(std::shared_ptr<hostsim::TSimulatedIllustrator> App, void (*OnQuit)())
    : TDispatchObject({L"Version", L"Name", L"Documents", L"ActiveDocument", L"DoJavaScript", L"Open", L"Quit"}),
      FApp(std::move(App)),
      FOnQuit(OnQuit),
      FDocuments(new TDocumentsObject(FApp)) {}

TApplicationObject::~TApplicationObject() {
  // Gives back the references from creation; an object that a client still holds outlives this
  // one.
  FDocuments->Release();
  for (auto& [identity, object] : FDocumentObjects) object->Release();
}

IDispatch* TApplicationObject::ActiveDocument() {
  platform::TObjectIdentity identity = FApp->ActiveDocumentIdentity();
  // The key is the identity's raw address. TDocumentObject holds the identity itself, so the
  // address can't be freed and reused for another document while its entry is in the map.
  IDispatch*& object = FDocumentObjects[identity.get()];
  if (!object) object = new TDocumentObject(identity);
  return object;
}

void TApplicationObject::Call(int Member, WORD Flags, const TArguments& Arguments, VARIANT* Result) {
  switch (Member) {
    case amVersion:
      RequireGet(Flags);
      return SetText(Result, FApp->Version());
    case amName:
      RequireGet(Flags);
      return SetText(Result, FApp->Info().Name);
    case amDocuments:
      RequireGet(Flags);
      return SetObject(Result, FDocuments);
    case amActiveDocument:
      RequireGet(Flags);
      return SetObject(Result, ActiveDocument());
    case amDoJavaScript:
      // The script's arguments and the execution mode are accepted and not used: the
      // simulated host has no debugger to show.
      RequireMethod(Flags);
      return SetText(Result, FApp->DoJavaScript(Arguments.Text(0)));
    case amOpen:
      RequireMethod(Flags);
      formats::OpenSvgFile(*FApp, Arguments.Text(0));
      return SetObject(Result, ActiveDocument());
    case amQuit:
      RequireMethod(Flags);
      FOnQuit();
      return;
    default:
      throw platform::EOleSysError("Bilinmeyen üye", platform::kHrUnknownName);
  }
}

}  // namespace lumar::standin
