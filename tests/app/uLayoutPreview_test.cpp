/*
 * Paints nest layouts into images and compares the pixels with expected colours or with a second,
 * plainer drawing. Render is the common path: it runs DrawLayoutPreview on a fresh image, and the
 * tests sample pixels, measure the box of what was drawn or compare whole images. DenseLayout
 * supplies outlines with more points than they cover pixels, and RenderEveryPoint draws such a
 * layout with no point left out, as the reference. The last test keeps geometry and paths over
 * several paints and checks each against a drawing made anew.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/uAppFixtures.h"
#include "app/uLayoutPreview.h"
#include "session/uPreviewCases.h"

namespace lumar {
namespace {

// These must equal the painter's own colours exactly, as pixels are compared without tolerance.
const QColor kBackground(23, 36, 54);
const QColor kSheet(244, 247, 248);
const QColor kPartFill(0, 168, 150);

TNestResult Sheet(double Width, double Height, int TotalCount) {
  return testing::SheetLayout(Width, Height, TotalCount);
}

TNestPlacement Placed(std::vector<TPolygonContour> Contours) {
  TNestPlacement placement;
  placement.Geometry.Contours = std::move(Contours);
  return placement;
}

QImage Render(int Width, int Height, const TNestResult& Layout) {
  testing::TestApplication();
  QImage image(Width, Height, QImage::Format_RGB32);
  // A colour the preview does not use, so a pixel the painter leaves uncovered stands out.
  image.fill(Qt::magenta);
  QPainter painter(&image);
  QFont font(QStringLiteral("Segoe UI"));
  // A size in pixels does not vary with the screen's resolution; the placeholder test bounds the
  // text's top by these 13 pixels.
  font.setPixelSize(13);
  DrawLayoutPreview(painter, Width, Height, Layout, font);
  return image;
}

// The sheet's exact rectangle, holes open whichever way they run, a part inside a hole in
// either order: the pixels every painter of the preview must give.
TEST(PreviewDrawing, SheetHolesAndPartsInHolesAtTheirPixels) {
  for (const testing::TPreviewPixelCase& c : testing::PreviewPixelCases()) {
    SCOPED_TRACE(c.Name);
    const QImage image = Render(c.Width, c.Height, c.Layout);
    for (const testing::TPreviewPixel& pixel : c.Pixels)
      EXPECT_EQ(image.pixelColor(pixel.X, pixel.Y), QColor(pixel.Colour.Red, pixel.Colour.Green, pixel.Colour.Blue))
          << pixel.What << " at " << pixel.X << "," << pixel.Y;
  }
}

TEST(PreviewDrawing, LayoutWithoutPlacementsShowsTheEmptySheet) {
  // With a margin of 18 the height left is 300 - 36 = 264, so the scale is 264 / 2000 = 0.132 and
  // the sheet is 132 wide. Centred in 685 it starts at 276.5, which gives the ranges 276 to 408
  // and 18 to 282 sampled below.
  const QImage image = Render(685, 300, Sheet(1000, 2000, 4));
  for (int y = 18; y < 282; y += 7)
    for (int x = 276; x < 408; x += 7) ASSERT_EQ(image.pixelColor(x, y), kSheet) << x << "," << y;
}

// The bounding box of everything that is not background.
QRect Drawn(const QImage& Image) {
  // Starts as a null rectangle, which a union ignores, so the first differing pixel sets the box;
  // an image of pure background leaves it empty.
  QRect box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (Image.pixelColor(x, y) != kBackground) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(PreviewDrawing, PlaceholderTextWithoutLayoutOrInASmallBox) {
  for (const testing::TPlaceholderCase& c : testing::PlaceholderCases()) {
    SCOPED_TRACE(::testing::Message() << c.Width << "x" << c.Height);
    const QImage image = Render(c.Width, c.Height, c.Layout);
    const QRect text = Drawn(image);
    ASSERT_FALSE(text.isEmpty());
    // The text starts at the margin of 18; the 2 pixels of play allow for the blank edge of the
    // first letter.
    EXPECT_GE(text.left(), 18);
    EXPECT_LE(text.left(), 20);
    EXPECT_GE(text.top(), 18);
    EXPECT_LE(text.top(), 18 + 13);
    // White shows that the text was painted at full strength, and the absence of the sheet's
    // colour that no sheet was drawn with it.
    bool white = false, sheet = false;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        white |= image.pixelColor(x, y) == QColor(255, 255, 255);
        sheet |= image.pixelColor(x, y) == kSheet;
      }
    EXPECT_TRUE(white);
    EXPECT_FALSE(sheet);
  }
}

// Parts with many points each: discs with a hole and jagged stars, sized so that at the
// boxes below many points of an outline share a pixel.
TNestResult DenseLayout(int Columns, int Rows, double Pitch) {
  TNestResult layout = Sheet(Columns * Pitch, Rows * Pitch, Columns * Rows);
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < Columns; ++column) {
      const double cx = (column + 0.5) * Pitch, cy = (row + 0.5) * Pitch;
      // Gives 40 to 40 + 37 * 6 = 262 points. In a 300 x 200 box with a pitch of 50 a disc has a
      // radius of about 8 pixels, so 262 points fall on an outline some 51 pixels long, about five
      // to a pixel.
      const int points = 40 + 37 * ((row * Columns + column) % 7);
      const bool star = (row + column) % 2 == 1;
      TPolygonContour outer, hole;
      for (int i = 0; i < points; ++i) {
        const double angle = 2 * M_PI * i / points;
        // Stars switch between 0.45 and 0.3 of the pitch from point to point. As 0.45 is below
        // half a pitch, neighbouring parts do not touch.
        const double radius = (star && i % 2 ? 0.3 : 0.45) * Pitch;
        outer.Polygon.Points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
        // The negative angle makes the hole run against the outer ring. It is built for stars too
        // but added to discs only.
        hole.Polygon.Points.push_back({cx + 0.15 * Pitch * std::cos(-angle), cy + 0.15 * Pitch * std::sin(-angle)});
      }
      hole.IsHole = true;
      layout.Placements.push_back(star ? Placed({outer}) : Placed({outer, hole}));
    }
  }
  return layout;
}

// The drawing every point at its pixel would give: the sheet's frame, each placement's
// contours in one even-odd path.
QImage RenderEveryPoint(int Width, int Height, const TNestResult& Layout) {
  // One part counted and none placed gives the bare sheet, on which the parts are then drawn.
  QImage image = Render(Width, Height, Sheet(Layout.Settings.SheetWidth, Layout.Settings.SheetHeight, 1));
  const TPreviewFrame frame = PreviewFrame(Width, Height, Layout);
  QPainter painter(&image);
  painter.setPen(QColor(19, 77, 98));
  painter.setBrush(kPartFill);
  for (const TNestPlacement& placement : Layout.Placements) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const TPolygonContour& contour : placement.Geometry.Contours) {
      QPolygonF ring;
      // Points are rounded to whole pixels relative to the frame's left and bottom edges, and Y is
      // subtracted because it grows upwards on the sheet but downwards in the image.
      for (const TPointD& p : contour.Polygon.Points)
        ring << QPointF(frame.Left + std::nearbyint(p.X * frame.Scale), frame.Bottom - std::nearbyint(p.Y * frame.Scale));
      ring << ring.front();
      path.addPolygon(ring);
      path.closeSubpath();
    }
    painter.drawPath(path);
  }
  return image;
}

TEST(PreviewDrawing, DenseOutlinesPaintTheSamePixelsAsEveryPointDrawn) {
  const TNestResult layout = DenseLayout(12, 9, 50);
  for (const QSize box : {QSize(685, 394), QSize(300, 200), QSize(1600, 1100), QSize(120, 90)}) {
    SCOPED_TRACE(::testing::Message() << box.width() << "x" << box.height());
    EXPECT_EQ(Render(box.width(), box.height(), layout), RenderEveryPoint(box.width(), box.height(), layout));
  }
}

// The window keeps its scene and paths between paints: a new box size rebuilds them, and so
// does a new layout after Forget().
TEST(PreviewDrawing, KeptPathsFollowTheBoxAndAreDroppedWithTheLayout) {
  testing::TestApplication();
  const auto paint = [](int Width, int Height, const TNestResult& Layout, TPreviewGeometry& Geometry,
                        TPreviewPaths& Paths) {
    // A new QImage holds undefined pixels and is not filled here, so matching the reference
    // requires the scene to cover the whole box.
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawPreviewScene(painter, Geometry.For(Layout, Width, Height), QFont(), Paths);
    return image;
  };
  const TNestResult first = DenseLayout(6, 4, 80);
  const TNestResult second = DenseLayout(3, 7, 60);
  TPreviewGeometry geometry;
  TPreviewPaths paths;
  EXPECT_EQ(paint(500, 300, first, geometry, paths), Render(500, 300, first));
  EXPECT_EQ(paint(500, 300, first, geometry, paths), RenderEveryPoint(500, 300, first));
  EXPECT_EQ(paint(640, 480, first, geometry, paths), RenderEveryPoint(640, 480, first));
  // The box stays at 640 x 480 for the next paint, so the size cannot trigger the rebuild; Forget
  // is what drops the first layout's geometry.
  geometry.Forget();
  EXPECT_EQ(paint(640, 480, second, geometry, paths), RenderEveryPoint(640, 480, second));
  // Paths kept for one geometry's scene are not taken for another's.
  TPreviewGeometry other;
  EXPECT_EQ(paint(640, 480, first, other, paths), RenderEveryPoint(640, 480, first));
}

}  // namespace
}  // namespace lumar
