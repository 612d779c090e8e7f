/*
 * Runs the COM server and the client commands that drive it. Serve registers a class factory and a
 * running object for one TApplicationObject, pumps messages until PostQuit ends the loop, then
 * undoes the registrations. OpenInStandIn and QuitStandIn find that object with RunningApplication
 * and call its members by name through Call. Clients' calls arrive through the message loop of
 * Serve's single-threaded apartment, so they run on the thread that created the simulation.
 */
#include "standin/uStandInServer.h"

#include <objbase.h>

#include <cstdio>
#include <memory>

#include "hostsim/uSimulatedIllustrator.h"
#include "platform/win32/uWin32Text.h"
#include "standin/uStandInIdentity.h"
#include "standin/uStandInObjects.h"

namespace lumar::standin {
namespace {

// Hands out the one application object, as Illustrator does for every client.
class TClassFactory final : public IClassFactory {
 public:
  explicit TClassFactory(IDispatch* Application) : FApplication(Application) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Object) override {
    if (!Object) return E_POINTER;
    if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IClassFactory)) {
      *Object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the server's stack for its whole run.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* Outer, REFIID Id, void** Object) override {
    if (!Object) return E_POINTER;
    *Object = nullptr;
    if (Outer) return CLASS_E_NOAGGREGATION;
    // Creates nothing: QueryInterface adds a reference to the shared object for this client, so
    // two activations end up with the same application.
    return FApplication->QueryInterface(Id, Object);
  }
  // No locks are counted, since the message loop alone decides how long the server lives.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  IDispatch* FApplication;
};

// Runs inside a client's Quit call on the thread of Serve's loop. The call still returns normally;
// GetMessageW then yields 0 and the loop ends.
void PostQuit() { PostQuitMessage(0); }

CLSID StandInClass() {
  CLSID id{};
  CLSIDFromString(kClassID, &id);
  return id;
}

void Report(const char* Step, HRESULT Result) {
  std::fprintf(stderr, "IllustratorStandIn: %s failed: %s\n", Step,
               platform::SystemErrorText(static_cast<std::int32_t>(Result)).c_str());
}

// The running stand-in's application object (through its ProgID, as clients find it), or
// null.
IDispatch* RunningApplication(bool Launch) {
  CLSID id{};
  HRESULT result = CLSIDFromProgID(kProgID, &id);
  if (FAILED(result)) {
    Report("CLSIDFromProgID", result);
    return nullptr;
  }
  IUnknown* running = nullptr;
  IDispatch* application = nullptr;
  if (SUCCEEDED(GetActiveObject(id, nullptr, &running))) {
    result = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&application));
    running->Release();
  } else if (Launch) {
    result = CoCreateInstance(id, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&application));
  }
  // With Launch false and nothing running, result still holds the success of CLSIDFromProgID, so
  // null goes back without a report.
  if (FAILED(result)) Report(Launch ? "CoCreateInstance" : "GetActiveObject", result);
  return SUCCEEDED(result) ? application : nullptr;
}

// Looks the name up and invokes it in one step. Arguments must be in COM's order, last first, and
// Result may be null when no value is wanted.
HRESULT Call(IDispatch* Target, const wchar_t* Name, WORD Flags, VARIANT* Arguments, UINT Count, VARIANT* Result) {
  DISPID member = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(Name)};
  HRESULT result = Target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
  if (FAILED(result)) return result;
  DISPPARAMS parameters{Arguments, nullptr, Count, 0};
  EXCEPINFO exception{};
  result = Target->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, Flags, &parameters, Result, &exception, nullptr);
  if (exception.bstrDescription) {
    std::fprintf(stderr, "IllustratorStandIn: %s\n",
                 platform::WideToUtf8(exception.bstrDescription, SysStringLen(exception.bstrDescription)).c_str());
  }
  // The strings in an EXCEPINFO belong to the caller. The structure starts zeroed, and
  // SysFreeString accepts null, so this also holds after a call that raised nothing.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  return result;
}

// A single-threaded apartment for the calling thread while it lives.
class TApartment {
 public:
  TApartment() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TApartment() {
    // S_FALSE, for an apartment already entered, counts as success and needs its own
    // CoUninitialize; a failed CoInitializeEx must not be paired with one.
    if (SUCCEEDED(FResult)) CoUninitialize();
  }
  HRESULT Result() const { return FResult; }

 private:
  HRESULT FResult;
};

}  // namespace

int Serve() {
  TApartment apartment;
  if (FAILED(apartment.Result())) {
    Report("CoInitializeEx", apartment.Result());
    return 1;
  }
  hostsim::TSimulatedAppInfo info;
  info.Version = kVersionText;
  info.Name = "Lumar Illustrator Stand-In";
  info.BuildNumber = "stand-in";
  auto* application = new TApplicationObject(std::make_shared<hostsim::TSimulatedIllustrator>(info), &PostQuit);
  TClassFactory factory(application);
  const CLSID id = StandInClass();
  DWORD class_cookie = 0, running_cookie = 0;
  HRESULT result = CoRegisterClassObject(id, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &class_cookie);
  if (FAILED(result)) {
    Report("CoRegisterClassObject", result);
    application->Release();
    return 1;
  }
  result = RegisterActiveObject(application, id, ACTIVEOBJECT_STRONG, &running_cookie);
  // Not fatal: clients can still reach the object through the class factory, so the server goes
  // on.
  if (FAILED(result)) Report("RegisterActiveObject", result);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  // Here result is still that of RegisterActiveObject. Both registrations go first so that no new
  // client gets in, then the remaining remote clients are cut off, and last Serve drops its
  // reference from creation. The factory is on this stack, so it must be revoked before returning.
  if (SUCCEEDED(result)) RevokeActiveObject(running_cookie, nullptr);
  CoRevokeClassObject(class_cookie);
  CoDisconnectObject(application, 0);
  application->Release();
  return 0;
}

int OpenInStandIn(const std::string& File) {
  TApartment apartment;
  IDispatch* application = RunningApplication(true);
  if (!application) return 1;
  wchar_t full[MAX_PATH * 2] = {};
  const std::wstring file = platform::Utf8ToWide(File);
  // The server process has its own current directory, so a relative name is made absolute here,
  // against the client's.
  if (!GetFullPathNameW(file.c_str(), MAX_PATH * 2, full, nullptr)) wcscpy_s(full, file.c_str());
  VARIANT argument;
  argument.vt = VT_BSTR;
  argument.bstrVal = SysAllocString(full);
  VARIANT document, version, documents, count;
  // All four are initialised before the first call because the calls below stop at the first
  // failure, yet every variant is cleared at the end.
  VariantInit(&document);
  VariantInit(&version);
  VariantInit(&documents);
  VariantInit(&count);
  HRESULT result = Call(application, L"Open", DISPATCH_METHOD, &argument, 1, &document);
  if (SUCCEEDED(result)) result = Call(application, L"Version", DISPATCH_PROPERTYGET, nullptr, 0, &version);
  if (SUCCEEDED(result)) result = Call(application, L"Documents", DISPATCH_PROPERTYGET, nullptr, 0, &documents);
  if (SUCCEEDED(result) && documents.vt == VT_DISPATCH)
    result = Call(documents.pdispVal, L"Count", DISPATCH_PROPERTYGET, nullptr, 0, &count);
  if (SUCCEEDED(result) && version.vt == VT_BSTR && count.vt == VT_I4) {
    std::printf("Illustrator %s: %ld belge açık.\n",
                platform::WideToUtf8(version.bstrVal, SysStringLen(version.bstrVal)).c_str(), count.lVal);
  } else if (SUCCEEDED(result)) {
    // The calls succeeded but a value has the wrong type; a Documents result that is no object
    // also ends here, as count then stays empty.
    result = DISP_E_TYPEMISMATCH;
  }
  if (FAILED(result)) Report("Open", result);
  VariantClear(&argument);
  VariantClear(&document);
  VariantClear(&version);
  VariantClear(&documents);
  VariantClear(&count);
  application->Release();
  return SUCCEEDED(result) ? 0 : 1;
}

int QuitStandIn() {
  TApartment apartment;
  IDispatch* application = RunningApplication(false);
  if (!application) return 0;
  const HRESULT result = Call(application, L"Quit", DISPATCH_METHOD, nullptr, 0, nullptr);
  application->Release();
  if (FAILED(result)) Report("Quit", result);
  return SUCCEEDED(result) ? 0 : 1;
}

}  // namespace lumar::standin
