// What a build without the window (no Qt, LUMAR_WINDOW off) has in place of the window and
// its drawing: a Turkish message, and the check modes and "nest" still work.

#include <iostream>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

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
#ifdef _WIN32
  // Started from the Start menu or by a double click, the window program has no standard
  // error to be read: the sentence goes in a box instead.
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (!SmokeTest && (error == nullptr || error == INVALID_HANDLE_VALUE)) {
    wchar_t text[512] = {};
    MultiByteToWideChar(CP_UTF8, 0, kNoWindow, -1, text, 511);
    MessageBoxW(nullptr, text, L"Lumar", MB_OK | MB_ICONERROR);
  }
#endif
  return 1;
}

void WritePreviewImage(const TNestResult& Layout, const std::string& Path) {
  throw Exception("Bu derlemede önizleme çizilemez (pencere yok): " + Path);
}

}  // namespace lumar
