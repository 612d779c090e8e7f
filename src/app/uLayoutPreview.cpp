/*
 * Paints a nest layout with Qt from a scene already mapped to pixels. DrawPreviewScene fills the
 * background, then draws either the placeholder text or the sheet with the parts on top. The part
 * outlines come from TPreviewPaths, which reuses its painter paths between repaints of an
 * unchanged scene. DrawLayoutPreview takes the same route with geometry and paths that last for
 * one call.
 */
#include "app/uLayoutPreview.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace lumar {

namespace {

QColor Colour(const TPreviewColour& C) { return QColor(C.Red, C.Green, C.Blue); }

}  // namespace

const std::vector<QPainterPath>& TPreviewPaths::For(const TPreviewScene& Scene) {
  // Generation 0 is never treated as a match: FGeneration starts at 0, so a match would return
  // paths that were never built.
  if (Scene.Generation == FGeneration && Scene.Generation != 0) return FPaths;
  FPaths.assign(Scene.Parts.size(), QPainterPath());
  QPolygonF ring;
  for (std::size_t i = 0; i < Scene.Parts.size(); ++i) {
    const TPreviewPolygon& polygon = Scene.Parts[i];
    QPainterPath& path = FPaths[i];
    path.setFillRule(Qt::OddEvenFill);
    // The points of all contours lie in one array and Counts cuts it up: with counts 4 and 3, the
    // first ring takes points 0 to 3 and the second 4 to 6.
    std::size_t first = 0;
    for (const int count : polygon.Counts) {
      ring.clear();
      for (std::size_t k = first; k < first + static_cast<std::size_t>(count); ++k)
        ring << QPointF(polygon.Points[k].X, polygon.Points[k].Y);
      first += static_cast<std::size_t>(count);
      path.addPolygon(ring);
      path.closeSubpath();
    }
  }
  FGeneration = Scene.Generation;
  return FPaths;
}

void DrawLayoutPreview(QPainter& Painter, int Width, int Height, const TNestResult& Layout, const QFont& Font) {
  TPreviewGeometry geometry;
  TPreviewPaths paths;
  DrawPreviewScene(Painter, geometry.For(Layout, Width, Height), Font, paths);
}

void DrawPreviewScene(QPainter& Painter, const TPreviewScene& Scene, const QFont& Font, TPreviewPaths& Paths) {
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.fillRect(QRect(0, 0, Scene.Width, Scene.Height), Colour(kPreviewBackground));

  const TPreviewFrame& frame = Scene.Frame;
  if (!frame.ShowsSheet) {
    Painter.setFont(Font);
    Painter.setPen(Colour(kPreviewText));
    const QFontMetrics metrics(Font);
    // drawText takes the baseline; the text's top left corner goes to the margin.
    Painter.drawText(QPoint(kPreviewMargin, kPreviewMargin + metrics.ascent()), QString::fromUtf8(kPreviewPlaceholder));
    Painter.restore();
    return;
  }

  // Pixel rows grow downwards, so the top edge is the bottom less the height: 300 and 200 give
  // 100.
  Painter.fillRect(QRect(frame.Left, frame.Bottom - frame.SheetHeightPx, frame.SheetWidthPx, frame.SheetHeightPx),
                   Colour(kPreviewSheet));
  QPen outline(Colour(kPreviewPartOutline));
  outline.setWidth(1);
  outline.setCosmetic(true);
  Painter.setPen(outline);
  Painter.setBrush(Colour(kPreviewPartFill));
  // All contours of a part in one even-odd path: holes stay open, and a part lying in
  // another part's hole shows whichever of the two is drawn first.
  for (const QPainterPath& path : Paths.For(Scene)) {
    if (!path.isEmpty()) Painter.drawPath(path);
  }
  Painter.restore();
}

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent) {
  // With this attribute Qt does not erase the background first, so the OnPaint handler must cover
  // the whole box.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (OnPaint) OnPaint(painter);
}

}  // namespace lumar
