#include "app/uLayoutPreview.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace lumar {

namespace {

constexpr int kMargin = 18;
constexpr int kMinimumBox = 48;
const QColor kBackground(23, 36, 54);
const QColor kPlaceholderText(255, 255, 255);
const QColor kSheet(244, 247, 248);
const QColor kPartFill(0, 168, 150);
const QColor kPartOutline(19, 77, 98);

// Nearest integer, ties to even (the default floating-point rounding mode).
int RoundEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

}  // namespace

TPreviewFrame PreviewFrame(int Width, int Height, const TNestResult& Layout) {
  TPreviewFrame frame;
  if (Layout.TotalCount == 0 || Width < kMinimumBox || Height < kMinimumBox) return frame;
  const TNestSettings& sheet = Layout.Settings;
  frame.ShowsSheet = true;
  frame.Scale = std::min((Width - 2.0 * kMargin) / sheet.SheetWidth, (Height - 2.0 * kMargin) / sheet.SheetHeight);
  frame.SheetWidthPx = std::max(1, RoundEven(sheet.SheetWidth * frame.Scale));
  frame.SheetHeightPx = std::max(1, RoundEven(sheet.SheetHeight * frame.Scale));
  // Integer division truncating toward zero, as C++ does.
  frame.Left = (Width - frame.SheetWidthPx) / 2;
  frame.Bottom = (Height + frame.SheetHeightPx) / 2;
  return frame;
}

void DrawLayoutPreview(QPainter& Painter, int Width, int Height, const TNestResult& Layout, const QFont& Font) {
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.fillRect(QRect(0, 0, Width, Height), kBackground);

  const TPreviewFrame frame = PreviewFrame(Width, Height, Layout);
  if (!frame.ShowsSheet) {
    Painter.setFont(Font);
    Painter.setPen(kPlaceholderText);
    const QFontMetrics metrics(Font);
    // drawText takes the baseline; the text's top left corner goes to (18, 18).
    Painter.drawText(QPoint(kMargin, kMargin + metrics.ascent()), QStringLiteral("Yerleşim önizlemesi"));
    Painter.restore();
    return;
  }

  Painter.fillRect(QRect(frame.Left, frame.Bottom - frame.SheetHeightPx, frame.SheetWidthPx, frame.SheetHeightPx),
                   kSheet);
  QPen outline(kPartOutline);
  outline.setWidth(1);
  outline.setCosmetic(true);
  Painter.setPen(outline);
  Painter.setBrush(kPartFill);
  for (const TNestPlacement& placement : Layout.Placements) {
    // All contours in one even-odd path: holes stay open, and a part lying in another
    // part's hole shows whichever of the two is drawn first.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    bool any_point = false;
    for (const TPolygonContour& contour : placement.Geometry.Contours) {
      const std::vector<TPointD>& points = contour.Polygon.Points;
      if (points.empty()) continue;
      QPolygon ring;
      ring.reserve(static_cast<int>(points.size()) + 1);
      for (const TPointD& p : points)
        ring << QPoint(frame.Left + RoundEven(p.X * frame.Scale), frame.Bottom - RoundEven(p.Y * frame.Scale));
      ring << ring.front();
      path.addPolygon(QPolygonF(ring));
      path.closeSubpath();
      any_point = true;
    }
    if (any_point) Painter.drawPath(path);
  }
  Painter.restore();
}

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (OnPaint) OnPaint(painter);
}

}  // namespace lumar
