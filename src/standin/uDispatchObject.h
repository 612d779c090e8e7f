#pragma once

// A late-bound COM object without a type library: members are looked up by name (letter case
// ignored) and called through IDispatch::Invoke. Failures reach the caller as
// DISP_E_EXCEPTION with the text in the exception's description, as Illustrator reports a
// script's error.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <oleauto.h>

#include <atomic>
#include <string>
#include <vector>

namespace lumar::standin {

// Arguments in the caller's order (COM passes them last first).
class TArguments {
 public:
  explicit TArguments(const DISPPARAMS& Parameters) : FParameters(Parameters) {}
  UINT Count() const { return FParameters.cArgs - FParameters.cNamedArgs; }
  // Argument Index as UTF-8 text; raises when it is missing or not text.
  std::string Text(UINT Index) const;

 private:
  const DISPPARAMS& FParameters;
};

class TDispatchObject : public IDispatch {
 public:
  explicit TDispatchObject(std::vector<std::wstring> Members) : FMembers(std::move(Members)) {}
  virtual ~TDispatchObject() = default;
  TDispatchObject(const TDispatchObject&) = delete;
  TDispatchObject& operator=(const TDispatchObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT Index, LCID Locale, ITypeInfo** Info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID Id, LPOLESTR* Names, UINT Count, LCID Locale,
                                          DISPID* Ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID Member, REFIID Id, LCID Locale, WORD Flags, DISPPARAMS* Parameters,
                                   VARIANT* Result, EXCEPINFO* Exception, UINT* ArgumentError) override;

 protected:
  // Member is the index into the names given to the constructor. Fill Result (which may be
  // null when the caller wants none) or raise: platform::EOleSysError keeps its code, any
  // other exception becomes E_FAIL.
  virtual void Call(int Member, WORD Flags, const TArguments& Arguments, VARIANT* Result) = 0;

 private:
  std::atomic<ULONG> FReferences{1};
  std::vector<std::wstring> FMembers;
};

// VARIANT helpers: the result holds a new BSTR, a long, or a new reference.
void SetText(VARIANT* Result, const std::string& Text);
void SetLong(VARIANT* Result, long Value);
void SetObject(VARIANT* Result, IDispatch* Object);

}  // namespace lumar::standin
