/*
 * Converts between UTF-8 and UTF-16 and turns system error codes into exceptions. Both conversions
 * measure first, then fill a string of that size. RaiseLastError maps the thread's error to an
 * HRESULT, and RaiseHResult attaches the text that SystemErrorText finds for it.
 */
#define NOMINMAX
#include <windows.h>

#include <cstdio>

#include "platform/uPlatform.h"
#include "platform/win32/uWin32Text.h"

namespace lumar::platform {

std::wstring Utf8ToWide(const std::string& Text) {
  // The API treats a zero length as an error, so empty text returns before the call.
  if (Text.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  if (length <= 0) RaiseLastError();
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), result.data(), length);
  return result;
}

std::string WideToUtf8(const wchar_t* Text, std::size_t Length) {
  if (!Text || Length == 0) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, Text, static_cast<int>(Length), nullptr, 0, nullptr, nullptr);
  if (length <= 0) RaiseLastError();
  std::string result(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, static_cast<int>(Length), result.data(), length, nullptr, nullptr);
  return result;
}

std::string WideToUtf8(const std::wstring& Text) { return WideToUtf8(Text.data(), Text.size()); }

std::string SystemErrorText(std::int32_t Code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, hence the pointer to a pointer and the LocalFree below.
  // Inserts are ignored because no arguments are supplied for placeholders such as %1.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(Code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer) {
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' '))
      --length;
    text = WideToUtf8(buffer, length);
  }
  if (buffer) LocalFree(buffer);
  if (text.empty()) {
    char fallback[48];
    // Reached when no text was found for the code; -1 is shown as 0xFFFFFFFF.
    std::snprintf(fallback, sizeof fallback, "Bilinmeyen hata (0x%08X)", static_cast<unsigned>(Code));
    text = fallback;
  }
  return text;
}

void RaiseHResult(std::int32_t Code) { throw EOleSysError(SystemErrorText(Code), Code); }

// Call it before another system call changes the last error. Error 2 becomes 0x80070002.
void RaiseLastError() { RaiseHResult(static_cast<std::int32_t>(HRESULT_FROM_WIN32(GetLastError()))); }

}  // namespace lumar::platform
