#pragma once

// The repository's example drawings and whole-file reads, for the SVG tests.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lumar::testing {

inline const std::filesystem::path kExamples =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";

inline std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream file(Path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace lumar::testing
