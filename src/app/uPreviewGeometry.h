#pragma once

// What the layout preview draws, in pixels and without a toolkit: the sheet scaled to fit a
// paint box with an 18-pixel margin at its true aspect ratio, and every placed part as one
// even-odd polygon of all its contours (holes left open), in the form of a poly-polygon call:
// the points of all contours one after another and the number of points of each contour.
// Pixels have Y down; the sheet's lower-left corner (0, 0) lands at (Left, Bottom). Any
// painter (Qt's, GDI's) draws a TPreviewScene with the colours below.

#include <cstdint>
#include <vector>

#include "nesting/uNestModels.h"

namespace lumar {

struct TPreviewColour {
  std::uint8_t Red, Green, Blue;
};

inline constexpr TPreviewColour kPreviewBackground{23, 36, 54};  // the whole box, also behind the text
inline constexpr TPreviewColour kPreviewText{255, 255, 255};
inline constexpr TPreviewColour kPreviewSheet{244, 247, 248};
inline constexpr TPreviewColour kPreviewPartFill{0, 168, 150};
inline constexpr TPreviewColour kPreviewPartOutline{19, 77, 98};  // one pixel wide
// The placeholder's text, with its top-left corner at (kPreviewMargin, kPreviewMargin).
inline constexpr char kPreviewPlaceholder[] = "Yerleşim önizlemesi";
inline constexpr int kPreviewMargin = 18;

// Where the sheet goes in a paint box of Width x Height pixels.
struct TPreviewFrame {
  bool ShowsSheet = false;  // false: the box shows the placeholder text instead
  double Scale = 0;         // pixels per millimetre
  int SheetWidthPx = 0;
  int SheetHeightPx = 0;
  int Left = 0;    // sheet spans x in [Left, Left + SheetWidthPx)
  int Bottom = 0;  // and y in [Bottom - SheetHeightPx, Bottom)
};

// Placeholder without a layout (TotalCount 0) or in a box smaller than 48 pixels either way.
TPreviewFrame PreviewFrame(int Width, int Height, const TNestResult& Layout);

struct TPreviewPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPreviewPoint&) const = default;
};

// The pixel of a point on the sheet (millimetres, Y up), rounded to nearest, ties to even.
TPreviewPoint PreviewPixel(const TPreviewFrame& Frame, const TPointD& Point);

// One placement: every contour closed (its last point repeats its first), Counts[i] points
// of contour i, the contours one after another in Points. Empty for a placement without points.
struct TPreviewPolygon {
  std::vector<TPreviewPoint> Points;
  std::vector<int> Counts;
};

// The whole picture of one box size. Generation changes whenever the polygons are rebuilt
// (and no two scenes share one), so a painter may keep its own form of them (a path per
// part) until it changes.
struct TPreviewScene {
  int Width = 0;
  int Height = 0;
  TPreviewFrame Frame;
  std::vector<TPreviewPolygon> Parts;  // one per placement, in the layout's order
  std::uint64_t Generation = 0;
};

// The scene of a layout for a box size, kept between paints so that a repaint (an uncovered
// or resized window, a redrawn status line) does not map every point of thousands of parts
// again. A point that lands on the same pixel as the point before it in its contour is left
// out: such a step has no length, so the picture stays the same while dense outlines at a
// small scale become cheap to fill and stroke.
class TPreviewGeometry {
 public:
  // Rebuilt when the frame for Width x Height differs from the last call's or after Forget();
  // otherwise the scene of the last call, whatever Layout is.
  const TPreviewScene& For(const TNestResult& Layout, int Width, int Height);
  // Drops the polygons. Call it whenever the layout that is drawn changes.
  void Forget();

 private:
  bool FValid = false;
  TPreviewScene FScene;
};

}  // namespace lumar
