#pragma once

// The layout preview as a Win32 child window: it paints a TPreviewScene (the sheet and the
// placed parts, or the placeholder text) at its own size, into a memory bitmap first and
// then onto the screen in one copy, so resizing and redrawing never flicker.

#include "app/win32/uWindows.h"

#include <functional>
#include <vector>

#include "app/uPreviewGeometry.h"

namespace lumar::win32 {

// What the preview window asks its owner for on every paint: the scene for its size in
// pixels, and the font of the placeholder text.
struct TPreviewSource {
  std::function<const TPreviewScene&(int Width, int Height)> Scene;
  std::function<HFONT()> Font;
};

// Registers the preview's window class (kPreviewClass) once per process.
void RegisterPreviewClass(HINSTANCE Instance);

// A child window of Parent with the given ID; Source must outlive the window.
HWND CreatePreviewWindow(HWND Parent, int Id, const TPreviewSource* Source);

// Draws Scene onto Dc, Width x Height pixels from (0, 0). Points is scratch space.
void DrawPreviewScene(HDC Dc, int Width, int Height, const TPreviewScene& Scene, HFONT Font,
                      std::vector<POINT>& Points);

}  // namespace lumar::win32
