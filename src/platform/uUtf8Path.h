#pragma once

#include <filesystem>
#include <string>

namespace lumar::platform {

// A file system path from UTF-8 text and back. std::filesystem::path(std::string) reads the
// text in the ANSI code page on Windows, which loses every name outside it.
inline std::filesystem::path Utf8Path(const std::string& Text) {
  return std::filesystem::path(std::u8string(Text.begin(), Text.end()));
}

inline std::string Utf8Text(const std::filesystem::path& Path) {
  const std::u8string text = Path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace lumar::platform
