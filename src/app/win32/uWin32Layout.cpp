/*
 * Holds the window's whole layout as one table and turns a row of it into client-area pixels.
 * PlaceControl first scales the panel sizes, then finds the origin and width of the row's panel,
 * and last applies the rule of the control's kind. Nothing here keeps state or asks the system:
 * text size, line height and DPI all come from the caller.
 */
#include "app/win32/uWin32Layout.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "geometry/uExceptions.h"

namespace lumar::win32 {

namespace {

// The row order is the tab order. A zero width and height marks a control whose size PlaceControl
// works out from its text, its panel or the line height.
constexpr TControlPlace kPlaces[] = {
    {idHeaderTitle, ckTitle, pnHeader, 14, 11, 0, 0, false},
    {idVersions, ckDropDown, pnHeader, 14, 40, 360, 25, true},
    {idScan, ckButton, pnHeader, 384, 38, 124, 29, true},
    {idConnect, ckButton, pnHeader, 518, 38, 92, 29, true},
    {idLaunch, ckCheckBox, pnHeader, 625, 39, 254, 27, true},
    {idWidthLabel, ckLabel, pnHeader, 14, 92, 0, 0, false},
    {idHeightLabel, ckLabel, pnHeader, 128, 92, 0, 0, false},
    {idGapLabel, ckLabel, pnHeader, 242, 92, 0, 0, false},
    {idBorderLabel, ckLabel, pnHeader, 356, 92, 0, 0, false},
    {idRotationLabel, ckLabel, pnHeader, 483, 92, 0, 0, false},
    {idSecondsLabel, ckLabel, pnHeader, 597, 92, 0, 0, false},
    {idWidth, ckEdit, pnHeader, 14, 112, 105, 25, true},
    {idHeight, ckEdit, pnHeader, 128, 112, 105, 25, true},
    {idGap, ckEdit, pnHeader, 242, 112, 105, 25, true},
    {idBorder, ckEdit, pnHeader, 356, 112, 105, 25, true},
    {idRotation, ckEdit, pnHeader, 483, 112, 105, 25, true},
    {idSeconds, ckEdit, pnHeader, 597, 112, 105, 25, true},
    {idHoles, ckCheckBox, pnHeader, 717, 112, 186, 25, true},
    {idImprove, ckCheckBox, pnHeader, 717, 149, 186, 25, true},
    {idCarryOpen, ckCheckBox, pnHeader, 625, 66, 300, 24, true},
    {idRead, ckButton, pnHeader, 14, 149, 166, 29, true},
    {idNest, ckButton, pnHeader, 189, 149, 155, 29, true},
    {idExport, ckButton, pnHeader, 353, 149, 155, 29, true},
    {idCancel, ckButton, pnHeader, 517, 149, 94, 29, true},
    {idStatus, ckLine, pnFooter, 14, 6, 0, 0, false},
    {idSummary, ckLine, pnFooter, 14, 29, 0, 0, false},
    {idPartsLabel, ckLine, pnSidebar, 0, 0, 0, 0, false},
    {idList, ckList, pnSidebar, 0, 0, 0, 0, true},
    {idCopiesLabel, ckLabel, pnSidebarFoot, 0, 8, 0, 0, false},
    {idCopies, ckEdit, pnSidebarFoot, 84, 4, 171, 25, true},
    {idPartRotations, ckDropDown, pnSidebarFoot, 0, 33, 255, 25, true},
    {idSheetsLabel, ckLabel, pnSidebarFoot, 0, 66, 0, 0, false},
    {idSheets, ckEdit, pnSidebarFoot, 84, 62, 171, 25, true},
    {idPreview, ckPreview, pnMiddle, 0, 0, 0, 0, false},
};
// The count comes from the first and last ids, so an id added between them without a row stops the
// build here.
static_assert(std::size(kPlaces) == kControlCount, "every control has its place");

}  // namespace

std::span<const TControlPlace> ControlPlaces() { return kPlaces; }

const TControlPlace& ControlPlace(TControlId Id) {
  for (const TControlPlace& place : kPlaces)
    if (place.Id == Id) return place;
  throw Exception("Pencerede bu denetim yok: " + std::to_string(int(Id)));
}

int Scaled(int Length, int Dpi) {
  // Rounded half away from zero, as MulDiv does.
  const long long product = static_cast<long long>(Length) * Dpi;
  // Integer division drops the fraction toward zero, so half of 96 is moved away from zero first:
  // 25 at 144 dpi is (3600 + 48) / 96 = 38, and -25 gives -38.
  return static_cast<int>(product >= 0 ? (product + 48) / 96 : (product - 48) / 96);
}

TPixelRect PlaceControl(const TControlPlace& Place, TPixelSize Client, int Dpi, TPixelSize Text, int LineHeight) {
  const int header = Scaled(kHeaderHeight, Dpi);
  const int footer = Scaled(kFooterHeight, Dpi);
  const int sidebar = std::min(Scaled(kSidebarWidth, Dpi), Client.Width);
  // A client 635 high at 96 dpi leaves 635 - 187 - 54 = 394 for the sidebar and the preview; a
  // client lower than header and footer together leaves 0, not a negative height.
  const int middle = std::max(0, Client.Height - header - footer);
  const int foot = Scaled(kSidebarFootHeight, Dpi);
  // The panel's origin and width; the footer never rises into the header.
  int left = 0, top = 0, width = Client.Width;
  switch (Place.Panel) {
    case pnHeader: break;
    case pnFooter: top = std::max(header, Client.Height - footer); break;
    case pnSidebar: top = header; width = sidebar; break;
    // When the middle is lower than the foot, the foot starts right under the header and runs on
    // past the middle instead of covering the header.
    case pnSidebarFoot: top = header + std::max(0, middle - foot); width = sidebar; break;
    case pnMiddle: left = sidebar; top = header; width = std::max(0, Client.Width - sidebar); break;
  }
  const int x = left + Scaled(Place.Left, Dpi);
  const int y = top + Scaled(Place.Top, Dpi);
  switch (Place.Kind) {
    case ckLabel:
    case ckTitle: return {x, y, Text.Width, Text.Height};
    // The left margin is taken off on both sides: a status line at 14 in a panel 940 wide gets
    // 912.
    case ckLine: return {x, y, std::max(0, width - 2 * Scaled(Place.Left, Dpi)), LineHeight};
    case ckList: return {left, top + LineHeight, width, std::max(0, middle - foot - LineHeight)};
    case ckPreview: return {left, top, width, middle};
    case ckDropDown:
    case ckButton:
    case ckCheckBox:
    case ckEdit: break;
  }
  // The remaining kinds keep the table's size, scaled; the client size does not stretch them.
  return {x, y, Scaled(Place.Width, Dpi), Scaled(Place.Height, Dpi)};
}

}  // namespace lumar::win32
