/*
 * Maps a nest layout from millimetres to whole pixels and paints it. PreviewFrame fits the sheet
 * into the box, TPreviewPaths turns the placements into outlines for that frame, and
 * DrawLayoutPreview fills the background, the sheet and then the parts. The outlines are reused
 * while the frame stays the same, so whoever changes the layout must call Forget before the next
 * paint.
 */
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
  // A side of 48 pixels still leaves 12 between the two margins, so the scale below has a positive
  // numerator.
  if (Layout.TotalCount == 0 || Width < kMinimumBox || Height < kMinimumBox) return frame;
  const TNestSettings& sheet = Layout.Settings;
  frame.ShowsSheet = true;
  // The tighter direction decides. A 1000 x 2000 sheet in a 436 x 436 box gives min(0.4, 0.2) =
  // 0.2, hence 200 x 400 pixels with Left 118 and Bottom 418.
  frame.Scale = std::min((Width - 2.0 * kMargin) / sheet.SheetWidth, (Height - 2.0 * kMargin) / sheet.SheetHeight);
  frame.SheetWidthPx = std::max(1, RoundEven(sheet.SheetWidth * frame.Scale));
  frame.SheetHeightPx = std::max(1, RoundEven(sheet.SheetHeight * frame.Scale));
  // Integer division truncating toward zero, as C++ does.
  frame.Left = (Width - frame.SheetWidthPx) / 2;
  frame.Bottom = (Height + frame.SheetHeightPx) / 2;
  return frame;
}

const std::vector<QPainterPath>& TPreviewPaths::For(const TNestResult& Layout, const TPreviewFrame& Frame) {
  // Scale, Left and Bottom are the only frame values the pixel mapping uses, so they alone decide
  // whether the paths still fit.
  if (FValid && Frame.Scale == FFrame.Scale && Frame.Left == FFrame.Left && Frame.Bottom == FFrame.Bottom)
    return FPaths;
  // Starts each path empty and keeps one per placement, so index i matches Placements[i] even when
  // a placement has no points.
  FPaths.assign(Layout.Placements.size(), QPainterPath());
  QPolygonF ring;
  for (std::size_t i = 0; i < Layout.Placements.size(); ++i) {
    QPainterPath& path = FPaths[i];
    path.setFillRule(Qt::OddEvenFill);
    for (const TPolygonContour& contour : Layout.Placements[i].Geometry.Contours) {
      const std::vector<TPointD>& points = contour.Polygon.Points;
      if (points.empty()) continue;
      ring.clear();
      for (const TPointD& p : points) {
        // Y is subtracted because pixels count downwards. Rounding to whole pixels first is what
        // lets the comparison below find repeated points.
        const QPointF pixel(Frame.Left + RoundEven(p.X * Frame.Scale), Frame.Bottom - RoundEven(p.Y * Frame.Scale));
        if (ring.isEmpty() || pixel != ring.back()) ring << pixel;
      }
      // The first point is always kept, so front() exists even when the whole contour falls on one
      // pixel.
      ring << ring.front();
      path.addPolygon(ring);
      path.closeSubpath();
    }
  }
  FFrame = Frame;
  FValid = true;
  return FPaths;
}

void TPreviewPaths::Forget() {
  FValid = false;
  FPaths.clear();
}

void DrawLayoutPreview(QPainter& Painter, int Width, int Height, const TNestResult& Layout, const QFont& Font) {
  // A fresh cache per call: this overload needs no Forget, at the price of mapping every point
  // each time.
  TPreviewPaths paths;
  DrawLayoutPreview(Painter, Width, Height, Layout, Font, paths);
}

void DrawLayoutPreview(QPainter& Painter, int Width, int Height, const TNestResult& Layout, const QFont& Font,
                       TPreviewPaths& Paths) {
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
  // Cosmetic keeps the outline one pixel wide under any painter transform.
  outline.setCosmetic(true);
  Painter.setPen(outline);
  Painter.setBrush(kPartFill);
  // All contours of a part in one even-odd path: holes stay open, and a part lying in
  // another part's hole shows whichever of the two is drawn first.
  for (const QPainterPath& path : Paths.For(Layout, frame)) {
    if (!path.isEmpty()) Painter.drawPath(path);
  }
  Painter.restore();
}

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent) {
  // Tells Qt not to erase the background first, so the installed handler has to cover the whole
  // box itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (OnPaint) OnPaint(painter);
}

}  // namespace lumar
