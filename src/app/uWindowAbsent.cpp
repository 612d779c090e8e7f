// What a build without any window (LUMAR_WINDOW and LUMAR_WIN32_WINDOW off) has in its place:
// a Turkish message; the check modes and "nest" still work.

#include <iostream>

#include "app/uPreviewImage.h"
#include "app/uProgramStart.h"
#include "geometry/uExceptions.h"

namespace lumar {

namespace {

constexpr char kNoWindow[] = "Bu derlemede pencere yok. Kullanılabilenler: lumar nest GİRDİ.svg, "
                             "lumar --self-test, lumar --illustrator-test.";

}  // namespace

int RunWindow(const std::vector<std::string>& Args, bool SmokeTest, const std::string& DocumentPath) {
  std::cerr << kNoWindow << "\n";
  return 1;
}

}  // namespace lumar
