/*
 * Maps a nest layout from millimetres to pixel polygons and caches the result for repaints.
 * PreviewFrame fits the sheet into the box, PreviewPixel applies that frame to a point, and
 * TPreviewGeometry::For runs both over the placements. For compares frames but not layouts, so
 * Forget has to be called when the layout changes. Each rebuild and each Forget takes a new
 * generation number.
 */
#include "app/uPreviewGeometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace lumar {

namespace {

constexpr int kMinimumBox = 48;

// Nearest integer, ties to even (the default floating-point rounding mode).
int RoundEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

// Unique across every geometry object, so a painter's kept form never matches another's scene.
std::uint64_t NextGeneration() {
  static std::atomic<std::uint64_t> last{0};
  // The increment comes first, so numbers start at 1 and 0 remains the mark of a scene never
  // built.
  return ++last;
}

bool SameFrame(const TPreviewFrame& A, const TPreviewFrame& B) {
  return A.ShowsSheet == B.ShowsSheet && A.Scale == B.Scale && A.Left == B.Left && A.Bottom == B.Bottom;
}

}  // namespace

TPreviewFrame PreviewFrame(int Width, int Height, const TNestResult& Layout) {
  TPreviewFrame frame;
  if (Layout.TotalCount == 0 || Width < kMinimumBox || Height < kMinimumBox) return frame;
  const TNestSettings& sheet = Layout.Settings;
  frame.ShowsSheet = true;
  // The tighter direction sets the scale. A 2000 x 1000 sheet in an 836 x 400 box gives min(0.4,
  // 0.364) = 0.364, hence 728 x 364 pixels with Left 54 and Bottom 382.
  frame.Scale = std::min((Width - 2.0 * kPreviewMargin) / sheet.SheetWidth,
                         (Height - 2.0 * kPreviewMargin) / sheet.SheetHeight);
  frame.SheetWidthPx = std::max(1, RoundEven(sheet.SheetWidth * frame.Scale));
  frame.SheetHeightPx = std::max(1, RoundEven(sheet.SheetHeight * frame.Scale));
  // Integer division truncating toward zero, as C++ does.
  frame.Left = (Width - frame.SheetWidthPx) / 2;
  frame.Bottom = (Height + frame.SheetHeightPx) / 2;
  return frame;
}

TPreviewPoint PreviewPixel(const TPreviewFrame& Frame, const TPointD& Point) {
  return {Frame.Left + RoundEven(Point.X * Frame.Scale), Frame.Bottom - RoundEven(Point.Y * Frame.Scale)};
}

const TPreviewScene& TPreviewGeometry::For(const TNestResult& Layout, int Width, int Height) {
  const TPreviewFrame frame = PreviewFrame(Width, Height, Layout);
  FScene.Width = Width;
  FScene.Height = Height;
  // Box sizes can differ and still share a frame: in that example a width of 837 also gives Left
  // 54, so the polygons and their generation are kept and only Width changes.
  if (FValid && SameFrame(frame, FScene.Frame)) return FScene;
  FScene.Frame = frame;
  FScene.Parts.clear();
  if (frame.ShowsSheet) {
    FScene.Parts.resize(Layout.Placements.size());
    for (std::size_t i = 0; i < Layout.Placements.size(); ++i) {
      TPreviewPolygon& polygon = FScene.Parts[i];
      for (const TPolygonContour& contour : Layout.Placements[i].Geometry.Contours) {
        const std::vector<TPointD>& points = contour.Polygon.Points;
        if (points.empty()) continue;
        const std::size_t first = polygon.Points.size();
        for (const TPointD& p : points) {
          const TPreviewPoint pixel = PreviewPixel(frame, p);
          // The first test keeps a contour's opening point even when the previous contour ended on
          // the same pixel.
          if (polygon.Points.size() == first || !(pixel == polygon.Points.back())) polygon.Points.push_back(pixel);
        }
        polygon.Points.push_back(polygon.Points[first]);
        polygon.Counts.push_back(static_cast<int>(polygon.Points.size() - first));
      }
    }
  }
  FScene.Generation = NextGeneration();
  FValid = true;
  return FScene;
}

void TPreviewGeometry::Forget() {
  FValid = false;
  FScene.Parts.clear();
  FScene.Generation = NextGeneration();
}

}  // namespace lumar
