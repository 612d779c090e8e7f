#pragma once

// Helpers shared by the Windows implementations. Include only from win32/ sources.

#include <cstdint>
#include <string>

namespace lumar::platform {

std::wstring Utf8ToWide(const std::string& Text);
std::string WideToUtf8(const wchar_t* Text, std::size_t Length);
std::string WideToUtf8(const std::wstring& Text);
// The system's text for an HRESULT (FormatMessageW), without the trailing line break.
std::string SystemErrorText(std::int32_t Code);
[[noreturn]] void RaiseHResult(std::int32_t Code);
// Raises the calling thread's last Win32 error as an HRESULT.
[[noreturn]] void RaiseLastError();

}  // namespace lumar::platform
