#define NOMINMAX
#include <windows.h>

#include "platform/win32/uWin32Com.h"
#include "platform/win32/uWin32Registry.h"
#include "platform/win32/uWin32Text.h"
#include "platform/win32/uWin32Threading.h"

namespace lumar::platform {

TPlatform& CurrentPlatform() {
  static TWin32Registry registry;
  static TWin32FileSystem files;
  static TWin32ComRuntime com;
  static TWin32Threading threads;
  static TPlatform platform{&registry, &files, &com, &threads};
  return platform;
}

std::string LoadRawResource(const std::string& Name) {
  HMODULE module = GetModuleHandleW(nullptr);
  std::wstring name = Utf8ToWide(Name);
  HRSRC resource = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!resource) RaiseLastError();
  HGLOBAL loaded = LoadResource(module, resource);
  if (!loaded) RaiseLastError();
  DWORD size = SizeofResource(module, resource);
  const void* data = LockResource(loaded);
  if (!data) RaiseLastError();
  return std::string(static_cast<const char*>(data), size);
}

std::string UserDecimalSeparator() {
  wchar_t buffer[8] = {};
  int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
  if (length <= 1) return ".";
  return WideToUtf8(buffer, static_cast<std::size_t>(length - 1));
}

}  // namespace lumar::platform
