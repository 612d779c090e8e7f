#pragma once

// Where each control of the Windows window goes, without Win32: the controls in tab order,
// each with its kind, its panel and its place in that panel in pixels at 96 dpi (left, top,
// width, height), and the rule that turns them into a rectangle of the client area for a
// client size and a DPI. The panels: the header along the top (187 high), the footer along
// the bottom (54 high), the sidebar down the left (255 wide) between them, the preview filling
// the rest. The sidebar's foot (87 high) holds the chosen part's Adet and rotation rule and
// the sheet count, below the list. Only the footer, the sidebar's foot and list and the
// preview follow the window's size.

#include <cstdint>
#include <span>

#include "app/win32/uWin32ControlIds.h"

namespace lumar::win32 {

enum TControlKind : std::uint8_t {
  ckLabel,     // static text of its text's size
  ckTitle,     // the same, bold
  ckLine,      // one line of static text from its left to the panel's right edge less that margin
  ckDropDown,  // a list to choose from, not editable
  ckButton,
  ckCheckBox,
  ckEdit,
  ckList,     // fills the sidebar between its label and the sidebar's foot
  ckPreview,  // fills the space right of the sidebar
};

enum TPanel : std::uint8_t { pnHeader, pnFooter, pnSidebar, pnSidebarFoot, pnMiddle };

struct TControlPlace {
  TControlId Id;
  TControlKind Kind;
  TPanel Panel;
  int Left, Top, Width, Height;  // at 96 dpi; labels take their text's size
  bool TabStop;
};

// Every control of the window, in tab order (the order of creation).
std::span<const TControlPlace> ControlPlaces();
const TControlPlace& ControlPlace(TControlId Id);

inline constexpr int kClientWidth = 940;   // at start, 96 dpi
inline constexpr int kClientHeight = 635;
inline constexpr int kMinClientWidth = 920;
inline constexpr int kMinClientHeight = 455;
inline constexpr int kHeaderHeight = 187;
inline constexpr int kFooterHeight = 54;
inline constexpr int kSidebarWidth = 255;
inline constexpr int kSidebarFootHeight = 87;
inline constexpr int kListItemHeight = 17;
inline constexpr int kFontHeight = 13;  // the character height of the window's font

struct TPixelRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TPixelRect&) const = default;
};

struct TPixelSize {
  int Width = 0, Height = 0;
};

// A length at 96 dpi in pixels at Dpi, rounded to nearest.
int Scaled(int Length, int Dpi);

// The control's rectangle in a client area of Client pixels at Dpi. Text is the size of a
// label's own text (in its font at Dpi), LineHeight the height of a line of the window's
// font; the one-line texts and the sidebar's label above the list are that high.
TPixelRect PlaceControl(const TControlPlace& Place, TPixelSize Client, int Dpi, TPixelSize Text, int LineHeight);

}  // namespace lumar::win32
