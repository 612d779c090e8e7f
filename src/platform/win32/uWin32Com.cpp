/*
 * Drives COM servers through late binding: a ProgID becomes a class ID, a running or newly started
 * object yields an IDispatch, and the wrapper around it looks members up by name and invokes them.
 * Failed results become EOleSysError through Check or Invoke, except in InitializeApartment, which
 * hands its code back. A thread must enter its apartment before it activates objects; a per-thread
 * count decides when the shared message filter is registered and removed.
 */
#define NOMINMAX
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include "platform/uComRetry.h"
#include "platform/win32/uWin32Com.h"
#include "platform/win32/uWin32Text.h"

namespace lumar::platform {
namespace {

// Only negative codes raise; S_FALSE (1) passes as success.
void Check(HRESULT Result) {
  if (FAILED(Result)) RaiseHResult(static_cast<std::int32_t>(Result));
}

// A VARIANT that is cleared when it goes out of scope.
struct TVariant {
  VARIANT Value;
  TVariant() { VariantInit(&Value); }
  // Releases whatever the variant holds, a string or an interface pointer, on the exception path
  // too.
  ~TVariant() { VariantClear(&Value); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
};

// Holds one COM reference.
template <typename T>
class TComPtr {
 public:
  TComPtr() = default;
  // Takes over a reference the caller already owns, without AddRef.
  explicit TComPtr(T* Pointer) : FPointer(Pointer) {}
  ~TComPtr() {
    if (FPointer) FPointer->Release();
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  T* Get() const { return FPointer; }
  // For COM out-parameters, which overwrite the pointer without releasing the old one, so use it
  // only on an empty holder.
  T** Out() { return &FPointer; }
  T* Detach() {
    T* pointer = FPointer;
    FPointer = nullptr;
    return pointer;
  }

 private:
  T* FPointer = nullptr;
};

// Calls a member by name. DISP_E_EXCEPTION carries the server's own description, which
// becomes the message (for DoJavaScript: the script's error).
void Invoke(IDispatch* Target, const wchar_t* Name, WORD Flags, VARIANT* Arguments, UINT Count,
            VARIANT* Result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(Name)};
  Check(Target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  // There are no named arguments: Arguments is purely positional, and a property read passes null
  // with a count of 0.
  DISPPARAMS parameters{Arguments, nullptr, Count, 0};
  EXCEPINFO exception{};
  UINT argumentError = 0;
  HRESULT result = Target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, Flags, &parameters, Result,
                                  &exception, &argumentError);
  if (result == DISP_E_EXCEPTION) {
    // A server may postpone filling in the details; this callback completes them before they are
    // read.
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    std::string text;
    if (exception.bstrDescription)
      text = WideToUtf8(exception.bstrDescription, SysStringLen(exception.bstrDescription));
    // The three strings belong to the caller once Invoke returns. SysFreeString accepts null, so
    // unset ones need no test.
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    // Without a description the text comes from the server's scode, or from DISP_E_EXCEPTION when
    // scode is 0. The thrown Code is DISP_E_EXCEPTION either way.
    if (text.empty()) text = SystemErrorText(exception.scode ? exception.scode : result);
    throw EOleSysError(text, static_cast<std::int32_t>(result));
  }
  Check(result);
}

IDispatch* GetDispatchProperty(IDispatch* Target, const wchar_t* Name) {
  TVariant value;
  Invoke(Target, Name, DISPATCH_PROPERTYGET, nullptr, 0, &value.Value);
  if (value.Value.vt != VT_DISPATCH || !value.Value.pdispVal) RaiseHResult(static_cast<std::int32_t>(DISP_E_TYPEMISMATCH));
  IDispatch* result = value.Value.pdispVal;
  // The variant releases its own reference at the end of the scope, so the caller gets a second
  // one and must release it; the callers here use TComPtr for that.
  result->AddRef();
  return result;
}

std::string VariantText(VARIANT& Value) {
  if (Value.vt == VT_EMPTY) return {};
  // Converts in place, so the caller's TVariant still owns and frees the resulting string.
  Check(VariantChangeType(&Value, &Value, 0, VT_BSTR));
  return WideToUtf8(Value.bstrVal, SysStringLen(Value.bstrVal));
}

std::string GuidText(const GUID& Guid) {
  // The braced text form takes 38 characters plus the terminator, so 40 elements are enough.
  wchar_t buffer[40] = {};
  if (StringFromGUID2(Guid, buffer, 40) == 0) RaiseHResult(static_cast<std::int32_t>(E_FAIL));
  return WideToUtf8(std::wstring(buffer));
}

CLSID ClassFromProgID(const std::string& ProgID) {
  CLSID id{};
  Check(CLSIDFromProgID(Utf8ToWide(ProgID).c_str(), &id));
  return id;
}

// Retries calls that a busy server rejects (RPC_E_CALL_REJECTED otherwise ends them at once),
// up to a cap. Stateless, so one instance serves every thread.
class TRetryingMessageFilter final : public IMessageFilter {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override {
    if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IMessageFilter)) {
      *Out = static_cast<IMessageFilter*>(this);
      return S_OK;
    }
    *Out = nullptr;
    return E_NOINTERFACE;
  }
  // The filter is a static object, so the counts are constants and no Release destroys it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD ElapsedMs, DWORD RejectType) override {
    // COM reads the result as a delay: -1 cancels the call, 0 to 99 retries at once, and 100 or
    // more waits that many milliseconds first.
    return static_cast<DWORD>(RejectedCallRetryDelay(ElapsedMs, RejectType == SERVERCALL_RETRYLATER));
  }
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

TRetryingMessageFilter RetryingFilter;

// Apartments this thread has entered through the runtime; the filter stays registered while
// any is open.
thread_local int OpenApartments = 0;

class TWin32AutomationApp final : public IAutomationApp {
 public:
  // Adopts the caller's reference; the destructor gives it back.
  explicit TWin32AutomationApp(IDispatch* App) : FApp(App) {}
  ~TWin32AutomationApp() override { FApp->Release(); }

  std::string Version() override {
    TVariant value;
    Invoke(FApp, L"Version", DISPATCH_PROPERTYGET, nullptr, 0, &value.Value);
    return VariantText(value.Value);
  }

  std::int32_t DocumentsCount() override {
    TComPtr<IDispatch> documents(GetDispatchProperty(FApp, L"Documents"));
    TVariant value;
    Invoke(documents.Get(), L"Count", DISPATCH_PROPERTYGET, nullptr, 0, &value.Value);
    // The server chooses the variant's type, so the count is coerced to a 32-bit integer before
    // lVal is read.
    Check(VariantChangeType(&value.Value, &value.Value, 0, VT_I4));
    return value.Value.lVal;
  }

  TObjectIdentity ActiveDocumentIdentity() override {
    TComPtr<IDispatch> document(GetDispatchProperty(FApp, L"ActiveDocument"));
    IUnknown* identity = nullptr;
    // COM guarantees one IUnknown pointer per object but not for other interfaces, so this is the
    // pointer fit for comparison.
    Check(document.Get()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    return TObjectIdentity(identity, [](void* Pointer) { static_cast<IUnknown*>(Pointer)->Release(); });
  }

  std::string DoJavaScript(const std::string& Code) override {
    std::wstring code = Utf8ToWide(Code);
    // DoJavaScript(JavaScriptCode, [Arguments], [ExecutionMode]); IDispatch takes the
    // arguments last first. aiNeverShowDebugger (1): a script error must come back as an
    // error, never stop in the debugger and block this thread.
    TVariant arguments[3];
    arguments[0].Value.vt = VT_I4;
    arguments[0].Value.lVal = 1;
    // This type and code together are COM's marker for an omitted optional argument.
    arguments[1].Value.vt = VT_ERROR;
    arguments[1].Value.scode = DISP_E_PARAMNOTFOUND;
    arguments[2].Value.vt = VT_BSTR;
    arguments[2].Value.bstrVal = SysAllocStringLen(code.data(), static_cast<UINT>(code.size()));
    // A null BSTR counts as an empty string, so a failed allocation would otherwise run an empty
    // script.
    if (!arguments[2].Value.bstrVal) RaiseHResult(static_cast<std::int32_t>(E_OUTOFMEMORY));
    // Shallow copies lay the arguments out as the plain array that Invoke takes. The TVariant
    // objects keep ownership, so the string is freed once and these copies must not be cleared.
    VARIANT values[3] = {arguments[0].Value, arguments[1].Value, arguments[2].Value};
    TVariant result;
    Invoke(FApp, L"DoJavaScript", DISPATCH_METHOD, values, 3, &result.Value);
    return VariantText(result.Value);
  }

 private:
  IDispatch* FApp;
};

}  // namespace

std::int32_t TWin32ComRuntime::InitializeApartment() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE counts too, since each successful entry needs its own exit. Only the step from 0 to 1
  // registers the filter: two entries leave the count at 2 with one registration.
  if (SUCCEEDED(result) && OpenApartments++ == 0) {
    IMessageFilter* previous = nullptr;
    CoRegisterMessageFilter(&RetryingFilter, &previous);
    if (previous) previous->Release();
  }
  return static_cast<std::int32_t>(result);
}

void TWin32ComRuntime::Uninitialize() {
  // The filter is removed on the step from 1 to 0, before CoUninitialize, while the apartment
  // still exists.
  if (OpenApartments > 0 && --OpenApartments == 0) {
    IMessageFilter* previous = nullptr;
    CoRegisterMessageFilter(nullptr, &previous);
    if (previous) previous->Release();
  }
  CoUninitialize();
}

std::string TWin32ComRuntime::ErrorText(std::int32_t Code) const { return SystemErrorText(Code); }

std::string TWin32ComRuntime::ClassIdFromProgID(const std::string& ProgID) {
  return GuidText(ClassFromProgID(ProgID));
}

TAutomationApp TWin32ComRuntime::GetActiveObject(const std::string& ProgID) {
  CLSID id = ClassFromProgID(ProgID);
  TComPtr<IUnknown> running;
  // The leading scope operator selects the system function; unqualified, the name would mean this
  // method.
  Check(::GetActiveObject(id, nullptr, running.Out()));
  IDispatch* app = nullptr;
  Check(running.Get()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&app)));
  return std::make_shared<TWin32AutomationApp>(app);
}

TAutomationApp TWin32ComRuntime::CreateInstance(const std::string& ProgID) {
  CLSID id = ClassFromProgID(ProgID);
  IDispatch* app = nullptr;
  Check(CoCreateInstance(id, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&app)));
  return std::make_shared<TWin32AutomationApp>(app);
}

std::string TWin32ComRuntime::NewGuid() {
  GUID guid{};
  Check(CoCreateGuid(&guid));
  return GuidText(guid);
}

}  // namespace lumar::platform
