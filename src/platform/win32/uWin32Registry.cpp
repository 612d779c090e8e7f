/*
 * Reads registry keys, file attributes and version resources, and answers failed system calls with
 * an empty list, nullopt, false or 0; text conversion can still raise. Registry lookups open the
 * key through a holder that closes it on every return path, then size a buffer from a first query
 * before fetching the data.
 */
#define NOMINMAX
#include <windows.h>

#include <vector>

#include "platform/win32/uWin32Registry.h"
#include "platform/win32/uWin32Text.h"

namespace lumar::platform {
namespace {

HKEY RootKey(TRegistryRoot Root) {
  switch (Root) {
    case rrCurrentUser: return HKEY_CURRENT_USER;
    case rrClassesRoot: return HKEY_CLASSES_ROOT;
    default: return HKEY_LOCAL_MACHINE;
  }
}

// Owns an open key; an empty holder means the key could not be opened.
class TKeyHolder {
 public:
  TKeyHolder(TRegistryRoot Root, TRegistryView View, const std::string& Path) {
    // Leading backslashes are skipped, so "\Software" opens "Software". A path of nothing but
    // backslashes becomes empty and stands for the root itself.
    std::size_t start = Path.find_first_not_of('\\');
    std::wstring path = Utf8ToWide(start == std::string::npos ? std::string() : Path.substr(start));
    REGSAM access = KEY_READ | (View == rv32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    // The reset keeps null as the single sign of failure, which the destructor and the users of
    // Get test.
    if (RegOpenKeyExW(RootKey(Root), path.c_str(), 0, access, &FKey) != ERROR_SUCCESS) FKey = nullptr;
  }
  ~TKeyHolder() {
    if (FKey) RegCloseKey(FKey);
  }
  TKeyHolder(const TKeyHolder&) = delete;
  TKeyHolder& operator=(const TKeyHolder&) = delete;
  HKEY Get() const { return FKey; }

 private:
  HKEY FKey = nullptr;
};

}  // namespace

std::vector<std::string> TWin32Registry::SubkeyNames(TRegistryRoot Root, TRegistryView View,
                                                     const std::string& Path) const {
  std::vector<std::string> names;
  TKeyHolder key(Root, View, Path);
  if (!key.Get()) return names;
  DWORD count = 0, longest = 0;
  if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // The reported longest name leaves out the terminator, so room is added: a longest name of 10
  // characters gives a buffer of 12.
  std::vector<wchar_t> buffer(longest + 2);
  for (DWORD index = 0;; ++index) {
    // RegEnumKeyExW overwrites length with the name's own length, so the capacity is restored
    // before each call.
    DWORD length = static_cast<DWORD>(buffer.size());
    LONG status = RegEnumKeyExW(key.Get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) {  // a key added since RegQueryInfoKeyW
      buffer.resize(buffer.size() * 2);
      // Cancels the loop's increment so that the same index is retried. At 0 the unsigned index
      // wraps to its maximum and the increment brings it back to 0.
      --index;
      continue;
    }
    // Running out of subkeys ends the loop here; another error does too and keeps the names read
    // so far.
    if (status != ERROR_SUCCESS) break;
    names.push_back(WideToUtf8(buffer.data(), length));
  }
  return names;
}

std::optional<std::string> TWin32Registry::DefaultValue(TRegistryRoot Root, TRegistryView View,
                                                        const std::string& Path) const {
  TKeyHolder key(Root, View, Path);
  if (!key.Get()) return std::nullopt;
  DWORD type = 0, size = 0;
  // The null value name selects the default value, and the null buffer asks only for type and
  // size.
  if (RegQueryValueExW(key.Get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  // The size is in bytes: "ab" stored with its terminator takes 6, which gives 3 + 1 elements.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                       &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // Stored text may end in zeros or not, so they are trimmed instead of assumed: 6 bytes give 3
  // characters, cut to 2 for "ab".
  std::size_t length = bytes / sizeof(wchar_t);
  while (length > 0 && buffer[length - 1] == L'\0') --length;
  std::wstring value(buffer.data(), length);
  if (type == REG_EXPAND_SZ) {
    // The count includes the terminator. If expansion fails, the value is returned with its %NAME%
    // parts as stored.
    DWORD needed = ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
    if (needed > 0) {
      std::vector<wchar_t> expanded(needed);
      if (ExpandEnvironmentStringsW(value.c_str(), expanded.data(), needed) > 0)
        value.assign(expanded.data());
    }
  }
  return WideToUtf8(value);
}

bool TWin32FileSystem::FileExists(const std::string& Path) const {
  if (Path.empty()) return false;
  DWORD attributes = GetFileAttributesW(Utf8ToWide(Path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int TWin32FileSystem::ProductMajorVersion(const std::string& Path) const {
  std::wstring path = Utf8ToWide(Path);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return 0;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return 0;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length)) return 0;
  if (!info || length < 52) return 0;  // 52 = sizeof(VS_FIXEDFILEINFO)
  // The high word holds the major number: 0x001D0003 gives 29.
  return HIWORD(info->dwProductVersionMS);
}

}  // namespace lumar::platform
