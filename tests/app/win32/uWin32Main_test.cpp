#include "app/win32/uWin32Main.h"

#include <gtest/gtest.h>

namespace lumar::win32 {
namespace {

RECT PlaceIn(HWND Parent, HWND Control) {
  RECT rect{};
  GetWindowRect(Control, &rect);
  MapWindowPoints(HWND_DESKTOP, Parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Moved to a monitor of 120 dpi (125 %), the window scales every place, its fonts and the
// list's rows by 1.25 (rounded half away from zero, as MulDiv does) and takes the size that
// Windows suggests.
TEST(Win32MainWindow, ADpiChangeScalesPlacesFontsAndListRows) {
  TWin32Main window(GetModuleHandleW(nullptr));
  HWND main = window.Window();
  // 940 x 635 at 120 dpi; the frame around it is that of the window's actual DPI here.
  RECT suggested{20, 20, 20 + 1175, 20 + 794};
  AdjustWindowRectExForDpi(&suggested, static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE)), GetDpiForWindow(main));
  SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));

  RECT client{};
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 1175);
  EXPECT_EQ(client.bottom, 794);
  const struct {
    TControlId Id;
    RECT Expected;  // left, top, right, bottom in the client area
  } places[] = {
      {idRead, {18, 186, 18 + 208, 186 + 36}},      // 14, 149, 166 x 29 at 96 dpi
      {idWidth, {18, 140, 18 + 131, 140 + 31}},     // 14, 112, 105 x 25
      {idHoles, {896, 140, 896 + 233, 140 + 31}},   // 717, 112, 186 x 25
      {idPreview, {319, 234, 1175, 794 - 68}},      // right of the 255 sidebar, below the 187 header
      {idStatus, {18, 794 - 68 + 8, 1175 - 18, -1}},  // 14, 6 into the 54-high footer
      // The sidebar's foot, 87 high, on the footer: the Adet box at 84, 4, 171 x 25 in it,
      // the rotation rule at 0, 33 across the sidebar, the sheet count at 84, 62, 171 x 25.
      {idCopies, {105, 794 - 68 - 109 + 5, 319, 794 - 68 - 109 + 5 + 31}},
      {idPartRotations, {0, 794 - 68 - 109 + 41, 319, -1}},
      {idSheets, {105, 794 - 68 - 109 + 78, 319, 794 - 68}},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(::testing::Message() << "control " << place.Id);
    const RECT rect = PlaceIn(main, GetDlgItem(main, place.Id));
    EXPECT_EQ(rect.left, place.Expected.left);
    EXPECT_EQ(rect.top, place.Expected.top);
    EXPECT_EQ(rect.right, place.Expected.right);
    if (place.Expected.bottom >= 0) {
      EXPECT_EQ(rect.bottom, place.Expected.bottom);
    }
  }
  const RECT list = PlaceIn(main, GetDlgItem(main, idList));
  EXPECT_EQ(list.left, 0);
  EXPECT_EQ(list.right, 319);
  EXPECT_EQ(list.bottom, 794 - 68 - 109);  // on the sidebar's foot

  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(GetDlgItem(main, idRead), WM_GETFONT, 0, 0)), sizeof(font), &font);
  EXPECT_EQ(font.lfHeight, -16);  // a character height of 13 pixels at 96 dpi
  EXPECT_EQ(SendMessageW(GetDlgItem(main, idList), LB_GETITEMHEIGHT, 0, 0), 21);  // 17 at 96 dpi
}

}  // namespace
}  // namespace lumar::win32
