/*
 * Supplies the Windows side of the platform functions: one set of service objects shared by the
 * whole process, embedded resources, the executable's folder, the command line and the decimal
 * separator. Text crosses from UTF-16 to UTF-8 on the way out, while resource bytes are copied
 * unchanged.
 */
#define NOMINMAX
#include <windows.h>
#include <shellapi.h>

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
  // Built on the first call and returned by reference, so replacing a member affects the whole
  // process.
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

std::string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".\\";  // the current folder
    // A truncated path returns the full buffer size: 260 for 260 characters, which then doubles to
    // 520. Only a smaller value means the path fitted.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t cut = path.find_last_of(L"\\/");
  return WideToUtf8(cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1));
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  LPWSTR* values = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!values) RaiseLastError();
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(std::wstring(values[i])));
  // One block holds the array and its strings, so a single LocalFree follows the copying.
  LocalFree(values);
  return arguments;
}

std::string UserDecimalSeparator() {
  wchar_t buffer[8] = {};
  int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
  // The length includes the terminator: "," gives 2, so one character is converted. 1 means an
  // empty setting and 0 a failure.
  if (length <= 1) return ".";
  return WideToUtf8(buffer, static_cast<std::size_t>(length - 1));
}

}  // namespace lumar::platform
