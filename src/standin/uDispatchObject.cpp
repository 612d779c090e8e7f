/*
 * Implements IDispatch over a plain list of member names. GetIDsOfNames turns a name into its
 * place in the list plus one, and Invoke turns that number back, wraps the parameters in
 * TArguments and hands over to the derived class's Call. Exceptions stop in Invoke, which empties
 * the result and answers DISP_E_EXCEPTION. Objects start with one reference, held by their
 * creator, and delete themselves when the last one is released.
 */
#include "standin/uDispatchObject.h"

#include <exception>

#include "platform/uPlatform.h"
#include "platform/win32/uWin32Text.h"

namespace lumar::standin {

std::string TArguments::Text(UINT Index) const {
  if (Index >= Count()) throw platform::EOleSysError("Eksik argüman", static_cast<std::int32_t>(DISP_E_PARAMNOTFOUND));
  // The named arguments come first in rgvarg, so counting back from the end reaches the positional
  // ones: with cArgs 3, cNamedArgs 1 and Index 1 this picks rgvarg[1], and the named rgvarg[0]
  // stays out of reach.
  VARIANT& argument = FParameters.rgvarg[FParameters.cArgs - 1 - Index];
  VARIANT* value = (argument.vt == (VT_VARIANT | VT_BYREF)) ? argument.pvarVal : &argument;
  if (value->vt == VT_BSTR) return platform::WideToUtf8(value->bstrVal, SysStringLen(value->bstrVal));
  if (value->vt == (VT_BSTR | VT_BYREF))
    return platform::WideToUtf8(*value->pbstrVal, SysStringLen(*value->pbstrVal));
  throw platform::EOleSysError("Metin bekleniyordu", static_cast<std::int32_t>(DISP_E_TYPEMISMATCH));
}

HRESULT TDispatchObject::QueryInterface(REFIID Id, void** Object) {
  if (!Object) return E_POINTER;
  if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IDispatch)) {
    *Object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *Object = nullptr;
  return E_NOINTERFACE;
}

ULONG TDispatchObject::AddRef() { return ++FReferences; }

ULONG TDispatchObject::Release() {
  const ULONG left = --FReferences;
  if (left == 0) delete this;
  return left;
}

HRESULT TDispatchObject::GetTypeInfoCount(UINT* Count) {
  if (!Count) return E_POINTER;
  *Count = 0;
  return S_OK;
}

HRESULT TDispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** Info) {
  if (Info) *Info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT TDispatchObject::GetIDsOfNames(REFIID, LPOLESTR* Names, UINT Count, LCID, DISPID* Ids) {
  if (!Names || !Ids || Count == 0) return E_INVALIDARG;
  HRESULT result = S_OK;
  for (UINT i = 0; i < Count; ++i) Ids[i] = DISPID_UNKNOWN;
  for (std::size_t member = 0; member < FMembers.size(); ++member) {
    if (_wcsicmp(Names[0], FMembers[member].c_str()) == 0) {
      // DISPID 0 stands for an object's default member, so numbering starts at 1; Invoke takes the
      // one off again before Call.
      Ids[0] = static_cast<DISPID>(member + 1);
      break;
    }
  }
  if (Ids[0] == DISPID_UNKNOWN || Count > 1) result = DISP_E_UNKNOWNNAME;  // no named arguments
  return result;
}

HRESULT TDispatchObject::Invoke(DISPID Member, REFIID, LCID, WORD Flags, DISPPARAMS* Parameters, VARIANT* Result,
                                EXCEPINFO* Exception, UINT*) {
  if (Member < 1 || static_cast<std::size_t>(Member) > FMembers.size()) return DISP_E_MEMBERNOTFOUND;
  if (!Parameters) return E_INVALIDARG;
  if (Result) VariantInit(Result);
  std::string text;
  HRESULT code = E_FAIL;
  try {
    Call(static_cast<int>(Member - 1), Flags, TArguments(*Parameters), Result);
    return S_OK;
  } catch (const platform::EOleSysError& error) {
    text = error.what();
    code = static_cast<HRESULT>(error.Code);
  } catch (const std::exception& error) {
    text = error.what();
  }
  // Call may have filled the result before it raised; clearing frees that string or reference,
  // since a caller told of a failure won't look for one.
  if (Result) VariantClear(Result);
  if (Exception) {
    *Exception = EXCEPINFO{};
    Exception->bstrSource = SysAllocString(L"Lumar Illustrator Stand-In");
    const std::wstring description = platform::Utf8ToWide(text);
    Exception->bstrDescription = SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
    // DISP_E_EXCEPTION only says "look in the EXCEPINFO", so as scode it would name no cause;
    // E_FAIL takes its place.
    Exception->scode = (code == DISP_E_EXCEPTION) ? E_FAIL : code;
  }
  return DISP_E_EXCEPTION;
}

void SetText(VARIANT* Result, const std::string& Text) {
  if (!Result) return;
  const std::wstring text = platform::Utf8ToWide(Text);
  Result->vt = VT_BSTR;
  Result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!Result->bstrVal) throw platform::EOleSysError("Bellek yetersiz", static_cast<std::int32_t>(E_OUTOFMEMORY));
}

void SetLong(VARIANT* Result, long Value) {
  if (!Result) return;
  Result->vt = VT_I4;
  Result->lVal = Value;
}

void SetObject(VARIANT* Result, IDispatch* Object) {
  if (!Result) return;
  // This reference belongs to the client, which gives it back by clearing the variant; the owner's
  // own reference is untouched.
  Object->AddRef();
  Result->vt = VT_DISPATCH;
  Result->pdispVal = Object;
}

}  // namespace lumar::standin
