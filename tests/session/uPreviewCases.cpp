/*
 * Builds fixed layouts and pairs them either with expected pixel colours or with a box size that
 * must give the placeholder. Layouts start from SheetLayout, then get their placements overwritten
 * with parts made of square contours in sheet millimetres. Probe pixels are worked out by hand at
 * the 685 x 300 box's scale, so changing a box, sheet or contour means recomputing them. Both
 * functions return fresh vectors and share no state.
 */
#include "session/uPreviewCases.h"

#include "session/uHostFixtures.h"

namespace lumar::testing {

namespace {

// Sets nothing but the contours, so their coordinates are already the part's position on the
// sheet.
TNestPlacement Placed(std::vector<TPolygonContour> Contours) {
  TNestPlacement placement;
  placement.Geometry.Contours = std::move(Contours);
  return placement;
}

}  // namespace

std::vector<TPlaceholderCase> PlaceholderCases() {
  TNestResult placed = SheetLayout(1000, 2000, 1);
  placed.Placements = {Placed({SquareContour(0, 0, 500, false)})};
  // The two narrow boxes carry a real part, so only their 47-pixel side can call for the
  // placeholder; the first box is roomy and lacks a layout.
  return {{685, 300, TNestResult{}}, {47, 300, placed}, {300, 47, placed}};
}

std::vector<TPreviewPixelCase> PreviewPixelCases() {
  std::vector<TPreviewPixelCase> cases;
  // Sheet spans x 276..407 and y 18..281; everything around it is background.
  cases.push_back({"the sheet's exact rectangle",
                   685,
                   300,
                   SheetLayout(1000, 2000, 1),
                   {{276, 18, kPreviewSheet, "top left"},
                    {407, 281, kPreviewSheet, "bottom right"},
                    {275, 18, kPreviewBackground, "left of it"},
                    {408, 281, kPreviewBackground, "right of it"},
                    {276, 17, kPreviewBackground, "above it"},
                    {407, 282, kPreviewBackground, "below it"},
                    {0, 0, kPreviewBackground, "the box's corner"},
                    {684, 299, kPreviewBackground, "the box's far corner"}}});

  // A 400 mm square with a 200 mm hole, and a 100 mm square inside that hole. At 0.132 px/mm
  // the hole's centre (300, 300) lands at (276 + 40, 282 - 40).
  const TNestPlacement frame = Placed({SquareContour(100, 100, 400, false), SquareContour(200, 200, 200, true)});
  // Spans 250..300 mm, roughly 33 to 39 px from the sheet's corner, which is why its probe sits at
  // 36 and the bare hole's at 30.
  const TNestPlacement inner = Placed({SquareContour(250, 250, 50, false)});
  const TNestPlacement beside = Placed({SquareContour(100, 1500, 200, false)});
  const std::vector<TPreviewPixel> holes = {{276 + 20, 282 - 20, kPreviewPartFill, "the frame's material"},
                                            {276 + 30, 282 - 30, kPreviewSheet, "its hole"},
                                            {276 + 36, 282 - 36, kPreviewPartFill, "the part in the hole"},
                                            {276 + 26, 282 - 211, kPreviewPartFill, "the part beside"},
                                            {276 + 80, 282 - 100, kPreviewSheet, "empty sheet"}};
  // Both orders share one pixel list: a frame painted after the inner part must leave it visible
  // through the hole.
  for (bool inner_first : {false, true}) {
    TNestResult layout = SheetLayout(1000, 2000, 3);
    // The vector type is spelled out because a braced list cannot be an operand of ?:.
    layout.Placements = inner_first ? std::vector<TNestPlacement>{inner, frame, beside}
                                    : std::vector<TNestPlacement>{frame, inner, beside};
    cases.push_back({inner_first ? "a part in a hole, drawn first" : "a part in a hole, drawn last", 685, 300,
                     std::move(layout), holes});
  }

  // Even-odd, not non-zero winding: a 300 mm square at (600, 100) with a 150 mm hole running
  // the same way round; the hole's centre (750, 250) lands at (276 + 99, 282 - 33).
  TNestResult same_way = SheetLayout(1000, 2000, 1);
  // Both contours pass false, so non-zero winding would count 2 at the hole's centre and fill it,
  // while even-odd leaves it open.
  same_way.Placements = {Placed({SquareContour(600, 100, 300, false), SquareContour(675, 175, 150, false)})};
  // The material probe, 84 px across, is about 636 mm, between the outline at 600 and the hole at
  // 675.
  cases.push_back({"a hole running the same way as its outline",
                   685,
                   300,
                   std::move(same_way),
                   {{276 + 99, 282 - 33, kPreviewSheet, "the hole"}, {276 + 84, 282 - 18, kPreviewPartFill, "the material"}}});
  return cases;
}

}  // namespace lumar::testing
