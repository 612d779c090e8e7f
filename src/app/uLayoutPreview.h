#pragma once

// Drawing of a layout: the sheet scaled to fit the paint box with an 18-pixel margin at its
// true aspect ratio, every placed part as an even-odd filled polygon (holes left open).
// Pixels have Y down; the sheet's lower-left corner (0, 0) lands at (Left, Bottom).

#include <functional>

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

// Paints the whole box of Width x Height pixels; the placeholder uses Font.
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
