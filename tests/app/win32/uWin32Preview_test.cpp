/*
 * Checks the drawn preview of a layout by its pixels. Each test draws into an off-screen bitmap,
 * whose pixels are copied to plain memory before the GDI objects are released, and then compares
 * colours at chosen points with the constants below or with shared cases. The points sit on and
 * beside edges, so a shift of one pixel or a wrong scale shows up.
 */
#include "app/win32/uWin32Preview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "session/uHostFixtures.h"
#include "session/uPreviewCases.h"

namespace lumar::win32 {
namespace {

struct TRgb {
  int Red, Green, Blue;
  bool operator==(const TRgb&) const = default;
};
// Lets a failed comparison print the colour as numbers.
std::ostream& operator<<(std::ostream& Out, const TRgb& Colour) {
  return Out << "(" << Colour.Red << ", " << Colour.Green << ", " << Colour.Blue << ")";
}

constexpr TRgb kBackground{23, 36, 54};
constexpr TRgb kSheet{244, 247, 248};
constexpr TRgb kPartFill{0, 168, 150};
constexpr TRgb kPartOutline{19, 77, 98};
constexpr TRgb kWhite{255, 255, 255};

// A layout drawn by DrawPreviewScene into a top-down 32-bit bitmap first filled with magenta.
class TDrawn {
 public:
  TDrawn(int Width, int Height, const TNestResult& Layout) : FWidth(Width), FHeight(Height) {
    TPreviewGeometry geometry;
    const TPreviewScene& scene = geometry.For(Layout, Width, Height);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = Width;
    // A negative height puts row 0 at the top, so At can index by Y directly; at 32 bits a pixel
    // the rows have no padding.
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, Width, Height};
    // Magenta is not among the expected colours, so a pixel the drawing missed stays recognisable.
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    std::vector<POINT> scratch;
    DrawPreviewScene(dc, Width, Height, scene, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), scratch);
    // GDI may batch its calls; they must be finished before the bitmap's memory is read directly.
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    FPixels.assign(pixels, pixels + static_cast<std::size_t>(Width) * Height);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first. The pixels are already copied, as bits dies with the bitmap.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  TRgb At(int X, int Y) const {
    // Not range-checked: X and Y must lie inside the image.
    const std::uint32_t pixel = FPixels[static_cast<std::size_t>(Y) * FWidth + X];
    // A pixel is 0x00RRGGBB, so 0x0000A896 gives (0, 168, 150), the part fill.
    return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
  }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

 private:
  int FWidth, FHeight;
  std::vector<std::uint32_t> FPixels;
};

TNestPlacement Placed(std::vector<TPolygonContour> Contours) {
  TNestPlacement placement;
  placement.Geometry.Contours = std::move(Contours);
  return placement;
}

TEST(Win32PreviewDrawing, SheetHolesAndPartsInHolesAtTheirPixels) {
  for (const testing::TPreviewPixelCase& c : testing::PreviewPixelCases()) {
    SCOPED_TRACE(c.Name);
    const TDrawn image(c.Width, c.Height, c.Layout);
    for (const testing::TPreviewPixel& pixel : c.Pixels)
      EXPECT_EQ(image.At(pixel.X, pixel.Y), (TRgb{pixel.Colour.Red, pixel.Colour.Green, pixel.Colour.Blue}))
          << pixel.What << " at " << pixel.X << "," << pixel.Y;
  }
}

TEST(Win32PreviewDrawing, PartsHaveAOnePixelOutline) {
  // A 400 mm square from (100, 100): its left edge lands on x = 276 + 13.
  TNestResult layout = testing::SheetLayout(1000, 2000, 1);
  layout.Placements = {Placed({testing::SquareContour(100, 100, 400, false)})};
  const TDrawn image(685, 300, layout);
  // The sheet's 2000 mm take 264 pixels, 0.132 a millimetre, so 100 mm come to 13.2 and the edge
  // falls on column 13. The row, 20 pixels above the sheet's lower edge at 282, is about 150 mm up
  // and so within the square's 100 to 500 mm.
  EXPECT_EQ(image.At(276 + 12, 282 - 20), kSheet);
  EXPECT_EQ(image.At(276 + 13, 282 - 20), kPartOutline);
  EXPECT_EQ(image.At(276 + 14, 282 - 20), kPartFill);
}

TEST(Win32PreviewDrawing, EverySheetOfTheLayoutSideBySide) {
  // Three sheets of 400 x 100 mm, 20 mm apart, at 1 px/mm from x = 18, y 200..299; a square
  // on the first and the last, none on the middle one.
  TNestResult layout = testing::SheetLayout(400, 100, 2);
  layout.Settings.SheetLimit = kMaxSheets;
  // Sheets count from 0; sheet 1 gets no part but is still expected to be drawn.
  for (const std::int32_t sheet : {0, 2}) {
    layout.Placements.push_back(Placed({testing::SquareContour(0, 0, 100, false)}));
    layout.Placements.back().Sheet = sheet;
  }
  // Three sheets and two gaps take 3 * 400 + 2 * 20 = 1240 pixels, which with 18 on either side
  // fill the width of 1276 at exactly 1 px/mm.
  const TDrawn image(1276, 500, layout);
  // The second sheet covers columns 420 to 819 after the margin, so its corners are tested on
  // their last pixels, and row 199 just outside.
  const struct {
    int X, Y;
    TRgb Colour;
    const char* What;
  } pixels[] = {
      {18 + 200, 250, kSheet, "the first sheet"},      {18 + 50, 250, kPartFill, "the first sheet's square"},
      {18 + 410, 250, kBackground, "between sheets"},  {18 + 420, 200, kSheet, "the second's top left"},
      {18 + 819, 299, kSheet, "its bottom right"},     {18 + 620, 199, kBackground, "above it"},
      {18 + 840 + 50, 250, kPartFill, "the third's square"}, {18 + 840 + 300, 250, kSheet, "the third sheet"},
      {18 + 1240, 250, kBackground, "right of the last"},
  };
  for (const auto& pixel : pixels) EXPECT_EQ(image.At(pixel.X, pixel.Y), pixel.Colour) << pixel.What;
}

TEST(Win32PreviewDrawing, PlaceholderTextAtItsCornerWithoutLayoutOrInASmallBox) {
  for (const testing::TPlaceholderCase& c : testing::PlaceholderCases()) {
    SCOPED_TRACE(::testing::Message() << c.Width << "x" << c.Height);
    const TDrawn image(c.Width, c.Height, c.Layout);
    // Only background and the text's white (and its smoothing between the two).
    int left = c.Width, top = c.Height;
    bool white = false;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        const TRgb pixel = image.At(x, y);
        // The sheet colour anywhere would mean that a layout was drawn instead of the text.
        ASSERT_NE(pixel, kSheet) << x << "," << y;
        ASSERT_NE(pixel, (TRgb{255, 0, 255})) << "an unpainted pixel at " << x << "," << y;
        if (pixel == kBackground) continue;
        white |= pixel == kWhite;
        // Together these find the top left corner of the box around everything that is not
        // background.
        left = std::min(left, x);
        top = std::min(top, y);
      }
    // Smoothed edges alone do not count: some pixel must have the text's full white.
    EXPECT_TRUE(white);
    EXPECT_GE(left, 18);
    EXPECT_LE(left, 20);
    // The text starts at 18, but its glyphs may begin lower within their line, hence the 13 pixels
    // of room.
    EXPECT_GE(top, 18);
    EXPECT_LE(top, 18 + 13);
  }
}

}  // namespace
}  // namespace lumar::win32
