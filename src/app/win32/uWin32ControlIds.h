#pragma once

// The Windows window's names as other programs find them: its window class and the control
// ID of every control (GetDlgItem). Shared with the program that drives the window in tests.
// IDs stay clear of IDOK and IDCANCEL, which the dialog manager sends for Enter and Esc.

namespace lumar::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"LumarMainWindow";
inline constexpr wchar_t kPreviewClass[] = L"LumarPreview";

enum TControlId : int {
  idHeaderTitle = 100,
  idVersions,
  idScan,
  idConnect,
  idLaunch,
  idWidthLabel,
  idHeightLabel,
  idGapLabel,
  idBorderLabel,
  idRotationLabel,
  idSecondsLabel,
  idWidth,
  idHeight,
  idGap,
  idBorder,
  idRotation,
  idSeconds,
  idHoles,
  idImprove,
  idCarryOpen,
  idRead,
  idNest,
  idExport,
  idCancel,
  idStatus,
  idSummary,
  idPartsLabel,
  idList,
  idPreview,
  idCopiesLabel,
  idCopies,
  idPartRotations,
  idSheetsLabel,
  idSheets,
};
inline constexpr int kControlCount = idSheets - idHeaderTitle + 1;

}  // namespace lumar::win32
