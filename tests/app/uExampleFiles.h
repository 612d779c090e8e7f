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

// Two groups in one layer, each a closed outline with marks drawn on it: an engraved line and
// a label in the first (200 x 100 mm page, 40 x 20 mm outline), a short line in the second
// (a 30 mm disc).
inline const char kMarkedDrawing[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='100mm' viewBox='0 0 200 100'><g id='layer'>\n"
    "<g id='tag'><rect id='body' x='10' y='10' width='40' height='20'/>"
    "<path id='engraving' d='M15 20 H45' stroke='#000' fill='none'/>"
    "<text id='label' x='12' y='18'>A1</text></g>\n"
    "<g id='plate'><circle id='disc' cx='100' cy='50' r='15'/>"
    "<polyline id='mark' points='95,50 105,50' fill='none' stroke='#000'/></g>\n"
    "</g></svg>\n";

}  // namespace lumar::testing
