#pragma once

// The layout preview drawn by Qt's painter from its pixel geometry (uPreviewGeometry), and
// the paint box that the window draws it in.

#include <cstdint>
#include <functional>
#include <vector>

#include <QPainterPath>
#include <QWidget>

#include "app/uPreviewGeometry.h"

class QPainter;

namespace lumar {

// The parts of a scene as painter paths (all contours of a placement in one even-odd path),
// kept while the scene's Generation stays the same.
class TPreviewPaths {
 public:
  const std::vector<QPainterPath>& For(const TPreviewScene& Scene);

 private:
  std::uint64_t FGeneration = 0;
  std::vector<QPainterPath> FPaths;
};

// Paints the whole box of the scene's size; the placeholder uses Font.
void DrawPreviewScene(QPainter& Painter, const TPreviewScene& Scene, const QFont& Font, TPreviewPaths& Paths);
// The same for a layout in a box of Width x Height pixels, mapped afresh.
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
