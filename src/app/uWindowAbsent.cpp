// What a build without the window (no Qt, LUMAR_WINDOW off) has in place of the window and
// its drawing: a Turkish message, and the check modes and "nest" still work.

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

void WritePreviewImage(const TNestResult& Layout, const std::string& Path) {
  throw Exception("Bu derlemede önizleme çizilemez (pencere yok): " + Path);
}

}  // namespace lumar
