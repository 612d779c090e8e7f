#pragma once

// Pixels that every painter of the layout preview (Qt's, GDI's) must produce, for small
// layouts in a box of 685 x 300 pixels, where a 1000 x 2000 mm sheet is drawn at 0.132 px/mm
// from x = 276 and up from y = 282 (exclusive). Each painter's test draws every case and
// compares these pixels.

#include <string>
#include <vector>

#include "app/uPreviewGeometry.h"
#include "nesting/uNestModels.h"

namespace lumar::testing {

struct TPreviewPixel {
  int X, Y;
  TPreviewColour Colour;
  const char* What;
};

struct TPreviewPixelCase {
  std::string Name;
  int Width, Height;
  TNestResult Layout;
  std::vector<TPreviewPixel> Pixels;
};

// The sheet's exact rectangle; holes open, whichever way they run and in whichever order a
// part inside a hole is drawn.
std::vector<TPreviewPixelCase> PreviewPixelCases();

// Boxes where the preview shows its placeholder text instead of a layout: no layout, or a
// box too small to draw one in. The text's first pixel lies at x 18..20 and y 18..31.
struct TPlaceholderCase {
  int Width, Height;
  TNestResult Layout;
};
std::vector<TPlaceholderCase> PlaceholderCases();

}  // namespace lumar::testing
