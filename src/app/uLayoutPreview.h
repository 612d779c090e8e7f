#pragma once

// Drawing of a layout: the sheet scaled to fit the paint box with an 18-pixel margin at its
// true aspect ratio, every placed part as an even-odd filled polygon (holes left open).
// Pixels have Y down; the sheet's lower-left corner (0, 0) lands at (Left, Bottom).

#include <functional>
#include <vector>

#include <QPainterPath>
#include <QWidget>

#include "nesting/uNestModels.h"

class QPainter;

namespace lumar {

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

// The placed parts of one layout as pixel outlines for one frame, kept between paints so
// that a repaint (an uncovered or resized window, a redrawn status line) does not map every
// point of thousands of parts again. A point that lands on the same pixel as the point
// before it in its contour is left out: such a step has no length, so the picture stays the
// same while dense outlines at a small scale become cheap to fill and stroke.
class TPreviewPaths {
 public:
  // One path per placement of Layout in Frame (empty for a placement without points), all
  // contours of a placement in one even-odd path. Rebuilt when Frame differs from the last
  // call's or after Forget(); otherwise the paths of the last call, whatever Layout is.
  const std::vector<QPainterPath>& For(const TNestResult& Layout, const TPreviewFrame& Frame);
  // Drops the paths. Call it whenever the layout that is drawn changes.
  void Forget();

 private:
  bool FValid = false;
  TPreviewFrame FFrame;
  std::vector<QPainterPath> FPaths;
};

// Paints the whole box of Width x Height pixels; the placeholder uses Font. The parts come
// from Paths (see TPreviewPaths::For); the overload without it maps them afresh.
void DrawLayoutPreview(QPainter& Painter, int Width, int Height, const TNestResult& Layout, const QFont& Font,
                       TPreviewPaths& Paths);
void DrawLayoutPreview(QPainter& Painter, int Width, int Height, const TNestResult& Layout, const QFont& Font);

// A paint box: its paint handler is whatever the owner installs.
class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(QWidget* Parent = nullptr);
  std::function<void(QPainter& Painter)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* Event) override;
};

}  // namespace lumar
