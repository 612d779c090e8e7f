/*
 * Shows a session in a native Windows window and passes the user's input back to it. Messages
 * reach Procedure, which finds the object and calls Handle; control notifications go on to
 * Command, which calls the session, and the session answers through ShowChanges with the parts of
 * the window to refresh. Calls posted through FPoster are run when kRunPostedMessage arrives.
 * Sizes depend on FDpi, the fonts and FLineHeight, so these are renewed before LayOut places the
 * controls.
 */
#include "app/win32/uWin32Main.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/uPlatform.h"
#include "platform/win32/uWin32Text.h"

namespace lumar::win32 {

namespace {

// Creation and OuterSize share these styles: with different ones the computed frame would not
// match the real one and the client area would miss its intended size. WS_CLIPCHILDREN keeps the
// window's background from being painted over the controls.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = 0;
constexpr char kTitle[] = "Lumar";
constexpr int kDropDownListHeight = 240;  // the open list of the version box, at 96 dpi

// The setting boxes and their labels, in TSettingBox order.
constexpr TControlId kSettingBoxes[kSettingBoxCount] = {idWidth, idHeight, idGap, idBorder, idRotation, idSeconds};
constexpr TControlId kSettingLabels[kSettingBoxCount] = {idWidthLabel,  idHeightLabel,   idGapLabel,
                                                         idBorderLabel, idRotationLabel, idSecondsLabel};

struct TOptionBox {
  TControlId Id;
  TLumarOption Option;
  const char* Caption;
};
constexpr TOptionBox kOptionBoxes[kLumarOptionCount] = {
    {idLaunch, loLaunch, "Gerekirse Illustrator’u başlat"},
    {idHoles, loHoles, "Delik içine yerleştir"},
    {idImprove, loImprove, "Yerleşimi iyileştir"},
    {idCarryOpen, loCarryOpen, "Açık yolları ve metinleri parçayla taşı"},
};

// Scan and cancel are missing from the table below because they are session methods of their own,
// not a TLumarAction; IsPushButton and Press name them separately.
struct TActionButton {
  TControlId Id;
  TLumarAction Action;
};
constexpr TActionButton kActionButtons[] = {
    {idConnect, laConnect}, {idRead, laRead}, {idNest, laNest}, {idExport, laExport}};

// The position found doubles as the TSettingBox value and as the index into kSettingFields, so
// both id arrays must keep that order.
int IndexOf(const TControlId* Ids, int Count, int Id) {
  for (int i = 0; i < Count; ++i)
    if (Ids[i] == Id) return i;
  return -1;
}

const TOptionBox* OptionBox(int Id) {
  for (const TOptionBox& box : kOptionBoxes)
    if (box.Id == Id) return &box;
  return nullptr;
}

bool IsPushButton(int Id) {
  if (Id == idScan || Id == idCancel) return true;
  for (const TActionButton& button : kActionButtons)
    if (button.Id == Id) return true;
  return false;
}

// The fixed captions; the setting labels come from the shared setting fields, the status
// and summary lines from the session.
std::string Caption(TControlId Id) {
  if (const TOptionBox* box = OptionBox(Id)) return box->Caption;
  if (const int box = IndexOf(kSettingLabels, kSettingBoxCount, Id); box >= 0) return kSettingFields[box].Caption;
  switch (Id) {
    case idHeaderTitle: return "Lumar  |  Illustrator yerleşim";
    case idScan: return "Sürümleri Tara";
    case idConnect: return "Bağlan";
    case idRead: return "Seçili Vektörleri Oku";
    case idNest: return "Yerleşimi Hesapla";
    case idExport: return "Illustrator’a Aktar";
    case idCancel: return "İptal";
    case idPartsLabel: return "Seçili parçalar";
    case idCopiesLabel: return "Adet";
    case idSheetsLabel: return "Levha sayısı";
    // Controls without a fixed caption start empty here; CreateControls, ShowChanges or
    // ShowPartChoices gives them their contents.
    default: return "";
  }
}

std::wstring Wide(const std::string& Utf8) { return platform::Utf8ToWide(Utf8); }

std::wstring WindowText(HWND Window) {
  // The buffer has room for the terminating zero, which GetWindowTextW writes but does not count;
  // the resize to its result cuts that zero off again.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(Window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetText(HWND Window, const std::string& Utf8) { SetWindowTextW(Window, Wide(Utf8).c_str()); }

// "Segoe UI", which every Windows since Vista has; else a face of about its width, so the
// captions keep inside their places: Wine's "Tahoma", or the narrow faces a Linux system
// under Wine offers. The font mapper picks the nearest face when none is there.
bool FontInstalled(const wchar_t* Face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  // One character less than the field is copied, so the zero from the initializer still ends a
  // name that is too long.
  wcsncpy(wanted.lfFaceName, Face, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Found) -> int {
        *reinterpret_cast<bool*>(Found) = true;
        // Zero ends the enumeration, as one match is enough. The callback captures nothing,
        // because it must convert to a plain function pointer; the flag travels through the LPARAM
        // instead.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

const wchar_t* FontFace() {
  // The static is set on the first call, so the installed fonts are searched once and both weights
  // at every DPI use the same face.
  static const wchar_t* const face = [] {
    for (const wchar_t* candidate : {L"Segoe UI", L"Tahoma", L"DejaVu Sans Condensed", L"Liberation Sans Narrow"})
      if (FontInstalled(candidate)) return candidate;
    return L"Segoe UI";
  }();
  return face;
}

HFONT MakeFont(int Dpi, bool Bold) {
  LOGFONTW font{};
  // At 144 dpi the height is 13 * 1.5 = 19.5, rounded to 20 and passed as -20.
  font.lfHeight = -Scaled(kFontHeight, Dpi);  // negative: the character height, not the cell's
  font.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy(font.lfFaceName, FontFace(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// The window's outer size for a client area of Width x Height pixels at Dpi.
SIZE OuterSize(int Width, int Height, int Dpi) {
  RECT rect{0, 0, Width, Height};
  AdjustWindowRectExForDpi(&rect, kWindowStyle, FALSE, kWindowExStyle, static_cast<UINT>(Dpi));
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

// The order matters: the session must exist before CreateControls, which reads its texts and
// options, the fonts before the layout that measures with them, and the poster must know the
// window before the session starts.
TWin32Main::TWin32Main(HINSTANCE Instance, std::function<std::string(const std::string& Status)> AfterExport)
    : FInstance(Instance) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &TWin32Main::Procedure;
  window_class.hInstance = Instance;
  window_class.hIcon = LoadIconW(Instance, MAKEINTRESOURCEW(1));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(Instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Win32 takes a system colour number plus one in place of a brush handle; such a brush is not
  // deleted by the program.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kMainWindowClass;
  RegisterClassExW(&window_class);
  RegisterPreviewClass(Instance);

  TLumarSessionView view;
  // The callbacks hold a plain this pointer, so the object must stay at its address for as long as
  // the session can call them.
  view.Post = [this](std::function<void()> Call) { FPoster.Post(std::move(Call)); };
  view.Changed = [this](TLumarChanges Changes) { ShowChanges(Changes); };
  view.Warn = [this](const std::string& Text) { Warn(Text); };
  FSession = std::make_unique<TLumarSession>(std::move(view), platform::UserDecimalSeparator());
  FSession->AfterExport = std::move(AfterExport);
  FPreviewSource.Scene = [this](int Width, int Height) -> const TPreviewScene& {
    return FSession->Preview(Width, Height);
  };
  FPreviewSource.Font = [this] { return FFont; };

  const std::wstring title = Wide(kTitle);
  CreateWindowExW(kWindowExStyle, kMainWindowClass, title.c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance, this);
  // Procedure sets FWindow during WM_NCCREATE, so CreateWindowExW's result is not needed; messages
  // sent before that call returns already find the handle.
  if (!FWindow) throw Exception("Lumar penceresi oluşturulamadı.");
  try {
    FDpi = static_cast<int>(GetDpiForWindow(FWindow));
    MakeFonts();
    CreateControls();
    ApplyFonts();
    PlaceOnScreen();
    FPoster.Open(FWindow);
    ShowChanges(chStatus | chSummary | chParts | chPreview | chEnabling | chVersions);
    FSession->Start();
  } catch (...) {
    // No destructor runs for a half-built window: it goes here, before its procedure could
    // reach this object again.
    DestroyWindow(FWindow);
    throw;
  }
}

TWin32Main::~TWin32Main() {
  // After an ordinary close WM_NCDESTROY has cleared FWindow and nothing is destroyed twice.
  // Otherwise WM_DESTROY runs inside this call and uses FSession and FPoster, which still exist
  // because members are destroyed after this body. The fonts go last, once no control uses them.
  if (FWindow) DestroyWindow(FWindow);
  if (FFont) DeleteObject(FFont);
  if (FBold) DeleteObject(FBold);
}

void TWin32Main::Show(int ShowCommand) {
  ShowWindow(FWindow, ShowCommand);
  // The first paint is done at once instead of waiting for the message queue to run empty.
  UpdateWindow(FWindow);
}

// Makes the controls in table order, which Windows also uses as their tab order. They are created
// with no size; LayOut gives them one later.
void TWin32Main::CreateControls() {
  for (const TControlPlace& place : ControlPlaces()) {
    const wchar_t* window_class = WC_STATICW;
    DWORD style = WS_CHILD | WS_VISIBLE | (place.TabStop ? WS_TABSTOP : 0);
    DWORD ex_style = 0;
    std::string text = Caption(place.Id);
    switch (place.Kind) {
      case ckLabel:
      case ckTitle:
      case ckLine:
        // No mnemonics: an "&" in a document's name is shown as it is.
        style |= SS_LEFT | SS_NOPREFIX | SS_NOTIFY;
        if (place.Kind == ckLine) style |= SS_ENDELLIPSIS;
        break;
      case ckDropDown:
        window_class = WC_COMBOBOXW;
        style |= CBS_DROPDOWNLIST | WS_VSCROLL;
        break;
      case ckButton:
        window_class = WC_BUTTONW;
        style |= BS_PUSHBUTTON;
        break;
      case ckCheckBox:
        window_class = WC_BUTTONW;
        style |= BS_AUTOCHECKBOX;
        break;
      case ckEdit:
        window_class = WC_EDITW;
        style |= ES_AUTOHSCROLL | ES_LEFT;
        ex_style = WS_EX_CLIENTEDGE;
        // The boxes start with the session's own values, so window and session agree before
        // anything is typed. The copies box stays empty here, as its value belongs to a chosen
        // part.
        if (place.Id == idSheets) text = FSession->SheetsText();
        else if (const int box = IndexOf(kSettingBoxes, kSettingBoxCount, place.Id); box >= 0)
          text = FSession->SettingText(static_cast<TSettingBox>(box));
        break;
      case ckList:
        window_class = WC_LISTBOXW;
        style |= LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL;
        ex_style = WS_EX_CLIENTEDGE;
        break;
      case ckPreview: break;
    }
    HWND control;
    if (place.Kind == ckPreview) {
      control = CreatePreviewWindow(FWindow, place.Id, &FPreviewSource);
    } else {
      // For a child window the menu parameter carries the control's id, which comes back in
      // WM_COMMAND and is what GetDlgCtrlID returns.
      control = CreateWindowExW(ex_style, window_class, Wide(text).c_str(), style, 0, 0, 0, 0, FWindow,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.Id)), FInstance, nullptr);
    }
    if (!control) throw Exception("Lumar penceresinin denetimleri oluşturulamadı.");
    // The ids run without gaps from idHeaderTitle, so the difference is the slot: idScan is 102
    // and goes to slot 2.
    FControls[place.Id - idHeaderTitle] = control;
    if (const TOptionBox* box = OptionBox(place.Id))
      SendMessageW(control, BM_SETCHECK, FSession->Option(box->Option) ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // The entries' order is the meaning of their index: ShowPartChoices and Command convert between
  // it and TPartRotations by a plain cast.
  for (const char* name : PartRotationNames)
    SendMessageW(Control(idPartRotations), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
  ShowPartChoices();
}

// Replaces both fonts for the current FDpi and measures the line height. Controls already made
// still refer to the deleted fonts afterwards, so ApplyFonts must follow before they draw again.
void TWin32Main::MakeFonts() {
  HFONT font = MakeFont(FDpi, false);
  HFONT bold = MakeFont(FDpi, true);
  if (FFont) DeleteObject(FFont);
  if (FBold) DeleteObject(FBold);
  FFont = font;
  FBold = bold;
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, FFont);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  // The former font goes back into the screen's device context before its release; FFont could not
  // be deleted later while still selected there.
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  FLineHeight = metrics.tmHeight + metrics.tmExternalLeading;
}

void TWin32Main::ApplyFonts() {
  for (const TControlPlace& place : ControlPlaces()) {
    SendMessageW(Control(place.Id), WM_SETFONT, reinterpret_cast<WPARAM>(place.Kind == ckTitle ? FBold : FFont),
                 FALSE);
  }
  SendMessageW(Control(idList), LB_SETITEMHEIGHT, 0, Scaled(kListItemHeight, FDpi));
  // The closed lists as high as the edit boxes: a list's field is the item plus the frame.
  for (const TControlPlace& place : ControlPlaces()) {
    if (place.Kind != ckDropDown) continue;
    HWND box = Control(place.Id);
    RECT field{};
    GetWindowRect(box, &field);
    // The index -1 asks for the closed field instead of a list item. If a box is 24 high with a
    // field of 16, the frame takes 8, and a wanted height of 25 sets the field to 17.
    const int frame = std::max(0, static_cast<int>(field.bottom - field.top) -
                                      static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, WPARAM(-1), 0)));
    const int wanted = Scaled(place.Height, FDpi);
    if (frame > 0 && frame < wanted) SendMessageW(box, CB_SETITEMHEIGHT, WPARAM(-1), wanted - frame);
  }
  // The rows are the same, but their widths changed with the font, so the list's scroll width is
  // measured again.
  ShowPartRows();
  InvalidateRect(FWindow, nullptr, TRUE);
}

// Measures with the font the control itself holds, so the bold title gets its bold width;
// ApplyFonts must have run before.
SIZE TWin32Main::TextSize(HWND Window) const {
  const std::wstring text = WindowText(Window);
  HDC dc = GetDC(Window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(Window, dc);
  return size;
}

void TWin32Main::LayOut() {
  RECT client{};
  GetClientRect(FWindow, &client);
  const TPixelSize size{client.right, client.bottom};
  // The moves are collected and carried out together, so the controls do not shift one after
  // another. Without a batch handle the loop moves each remaining control directly.
  HDWP moves = BeginDeferWindowPos(static_cast<int>(ControlPlaces().size()));
  for (const TControlPlace& place : ControlPlaces()) {
    HWND control = Control(place.Id);
    TPixelSize text;
    if (place.Kind == ckLabel || place.Kind == ckTitle) {
      const SIZE extent = TextSize(control);
      text = {extent.cx + 1, extent.cy};
    }
    TPixelRect rect = PlaceControl(place, size, FDpi, text, FLineHeight);
    // A combo box's height includes its open list.
    if (place.Kind == ckDropDown) rect.Height += Scaled(kDropDownListHeight, FDpi);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (moves) moves = DeferWindowPos(moves, control, nullptr, rect.Left, rect.Top, rect.Width, rect.Height, flags);
    else SetWindowPos(control, nullptr, rect.Left, rect.Top, rect.Width, rect.Height, flags);
  }
  if (moves) EndDeferWindowPos(moves);
}

// Centres the window in the primary monitor's work area, which leaves out the taskbar: an outer
// width of 956 in 1920 starts at 482. On a screen too low for the window the top stays at the work
// area's edge, so the title bar can still be reached.
void TWin32Main::PlaceOnScreen() {
  const SIZE outer = OuterSize(Scaled(kClientWidth, FDpi), Scaled(kClientHeight, FDpi), FDpi);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int left = work.left + (work.right - work.left - outer.cx) / 2;
  const int top = work.top + (work.bottom - work.top - outer.cy) / 2;
  SetWindowPos(FWindow, nullptr, left, std::max<int>(work.top, top), outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Called explicitly because no WM_SIZE comes when the window already had this size.
  LayOut();
}

// The fonts are renewed before the window is resized, because the resize can send WM_SIZE and lay
// the controls out at once with FDpi and FLineHeight. The last LayOut covers a suggested size
// equal to the present one.
void TWin32Main::OnDpiChanged(int Dpi, const RECT& Suggested) {
  FDpi = Dpi;
  MakeFonts();
  ApplyFonts();
  SetWindowPos(FWindow, nullptr, Suggested.left, Suggested.top, Suggested.right - Suggested.left,
               Suggested.bottom - Suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
}

// Changes is a set of flags, so one call can refresh several areas. After the window is destroyed
// FWindow is null and a late notice does nothing.
void TWin32Main::ShowChanges(TLumarChanges Changes) {
  if (!FWindow) return;
  if (Changes & chStatus) SetText(Control(idStatus), FSession->StatusText());
  if (Changes & chSummary) SetText(Control(idSummary), FSession->SummaryText());
  if (Changes & chParts) {
    ShowPartRows();
    ShowPartChoices();
  }
  if (Changes & chVersions) ShowVersions();
  if (Changes & chEnabling) ShowEnabling();
  if (Changes & chPreview) InvalidateRect(Control(idPreview), nullptr, FALSE);
}

void TWin32Main::ShowVersions() {
  HWND versions = Control(idVersions);
  SendMessageW(versions, CB_RESETCONTENT, 0, 0);
  for (const std::string& entry : FSession->VersionEntries())
    SendMessageW(versions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry).c_str()));
  // Selecting by message sends no CBN_SELCHANGE, so refilling the box does not call SelectVersion
  // in return.
  SendMessageW(versions, CB_SETCURSEL, static_cast<WPARAM>(FSession->SelectedVersion()), 0);
}

void TWin32Main::ShowEnabling() {
  const TLumarEnabling enabling = FSession->Enabling();
  // Read before the controls are switched, since disabling the focused one changes what GetFocus
  // returns.
  HWND focus = GetFocus();
  const auto enable = [this](TControlId Id, bool Enabled) { EnableWindow(Control(Id), Enabled ? TRUE : FALSE); };
  enable(idScan, enabling.Scan);
  enable(idVersions, enabling.Versions);
  enable(idLaunch, enabling.Launch);
  enable(idConnect, enabling.Connect);
  enable(idRead, enabling.Read);
  enable(idNest, enabling.Nest);
  enable(idExport, enabling.Export);
  enable(idCancel, enabling.Cancel);
  for (TControlId box : kSettingBoxes) enable(box, enabling.Settings);
  for (TControlId box : {idHoles, idImprove, idCarryOpen, idSheets}) enable(box, enabling.Settings);
  // The copies box and the rotation list need a chosen part as well as enabled settings, so they
  // have their own rule.
  ShowPartChoices();
  // A disabled control loses the focus to nothing, which would leave the keyboard dead (no
  // Tab, no Esc): the window itself holds it until that control is enabled again.
  if (focus && IsChild(FWindow, focus) && !IsWindowEnabled(focus)) {
    FFocusWhenEnabled = focus;
    SetFocus(FWindow);
  } else if (FFocusWhenEnabled && IsWindowEnabled(FFocusWhenEnabled) && GetActiveWindow() == FWindow &&
             (!focus || focus == FWindow)) {
    // The focus goes back only while this window is active and no other control has taken it; a
    // user who has moved on in the meantime is not pulled back.
    SetFocus(FFocusWhenEnabled);
    FFocusWhenEnabled = nullptr;
  }
}

// Brings the list in line with the session's rows, using FListRows as the copy of what it shows. A
// changed row count refills the list; with an equal count only differing rows are replaced, which
// keeps the selection and avoids needless drawing.
void TWin32Main::ShowPartRows() {
  HWND list = Control(idList);
  const std::vector<std::string>& rows = FSession->PartRows();
  std::vector<std::wstring> wide;
  wide.reserve(rows.size());
  for (const std::string& row : rows) wide.push_back(Wide(row));
  if (wide.size() != FListRows.size()) {
    // Refilled with redrawing off: the list is drawn once, not once per row.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // Reserves memory for about 32 characters a row; this is an estimate, and longer rows still
    // fit.
    SendMessageW(list, LB_INITSTORAGE, wide.size(), wide.size() * 32 * sizeof(wchar_t));
    for (const std::wstring& row : wide) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  } else {
    // A rewritten row loses its selection: the chosen part stays chosen.
    const LRESULT chosen = SendMessageW(list, LB_GETCURSEL, 0, 0);
    for (std::size_t i = 0; i < wide.size(); ++i) {
      if (wide[i] == FListRows[i]) continue;
      // A row is deleted and inserted again at the same index, so the indices of the rows after it
      // still hold for the rest of the loop.
      SendMessageW(list, LB_DELETESTRING, i, 0);
      SendMessageW(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(wide[i].c_str()));
    }
    if (chosen != LB_ERR && SendMessageW(list, LB_GETCURSEL, 0, 0) != chosen)
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  }
  // Long rows (the corrections) can be scrolled to.
  int widest = 0;
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, FFont);
  for (const std::wstring& row : wide) {
    SIZE size{};
    GetTextExtentPoint32W(dc, row.c_str(), static_cast<int>(row.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // A list box does not work out its own horizontal range, so the widest row plus a small scaled
  // margin is set by hand.
  SendMessageW(list, LB_SETHORIZONTALEXTENT, widest + Scaled(6, FDpi), 0);
  FListRows = std::move(wide);
}

// Gives the index into the session's parts, or -1. With nothing selected the list answers with a
// negative number, and a row beyond the last part counts as no part too.
int TWin32Main::ChosenPart() const {
  const LRESULT row = SendMessageW(Control(idList), LB_GETCURSEL, 0, 0);
  return row >= 0 && static_cast<std::size_t>(row) < FSession->Parts().size() ? static_cast<int>(row) : -1;
}

// Fills the copies box and the rotation list from the chosen part, replacing text typed but not
// yet taken. Without a part the count is empty, the first rule shows and both are disabled.
// Setting the text raises EN_CHANGE, which Command ignores for this box, so nothing is sent back
// to the session.
void TWin32Main::ShowPartChoices() {
  const int part = ChosenPart();
  const bool enabled = part >= 0 && FSession->Enabling().Settings;
  SetText(Control(idCopies), part >= 0 ? std::to_string(FSession->Parts()[static_cast<std::size_t>(part)].Copies) : "");
  SendMessageW(Control(idPartRotations), CB_SETCURSEL,
               part >= 0 ? static_cast<WPARAM>(FSession->Parts()[static_cast<std::size_t>(part)].Rotations) : 0, 0);
  EnableWindow(Control(idCopies), enabled ? TRUE : FALSE);
  EnableWindow(Control(idPartRotations), enabled ? TRUE : FALSE);
}

void TWin32Main::TakeCopies() {
  const int part = ChosenPart();
  if (part < 0) return;
  const std::string text = platform::WideToUtf8(WindowText(Control(idCopies)));
  // Leaving the box with the count unchanged, as when merely tabbing through, does not reach the
  // session.
  if (text == std::to_string(FSession->Parts()[static_cast<std::size_t>(part)].Copies)) return;
  FSession->SetCopies(static_cast<std::size_t>(part), text);
  // A count refused is shown again as it stays.
  ShowPartChoices();
}

void TWin32Main::Warn(const std::string& Text) {
  const std::wstring text = Wide(Text);
  const std::wstring title = Wide(kTitle);
  // The box runs its own message loop, so Handle can be entered again, posted calls included,
  // before Warn returns to the session.
  MessageBoxW(FWindow, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
}

// Shared by mouse clicks and the Enter key, so both take the same way into the session. An id that
// is no push button does nothing.
void TWin32Main::Press(int Id) {
  if (Id == idScan) return FSession->Scan();
  if (Id == idCancel) return FSession->Cancel();
  for (const TActionButton& button : kActionButtons)
    if (button.Id == Id) return FSession->Press(button.Action);
}

// Sorts a notification by control first and by code second. Setting and sheet texts go to the
// session at each change, while the copies count waits until its box is left, so half-typed
// numbers are not applied to the part.
void TWin32Main::Command(int Id, int Code) {
  if (IsPushButton(Id)) {
    if (Code == BN_CLICKED) Press(Id);
  } else if (const TOptionBox* option = OptionBox(Id)) {
    if (Code == BN_CLICKED)
      FSession->SetOption(option->Option, SendMessageW(Control(option->Id), BM_GETCHECK, 0, 0) == BST_CHECKED);
  } else if (const int box = IndexOf(kSettingBoxes, kSettingBoxCount, Id); box >= 0) {
    if (Code == EN_CHANGE)
      FSession->SetSettingText(static_cast<TSettingBox>(box), platform::WideToUtf8(WindowText(Control(kSettingBoxes[box]))));
  } else if (const int label = IndexOf(kSettingLabels, kSettingBoxCount, Id); label >= 0) {
    // A setting's label gives the focus to its box.
    if (Code == STN_CLICKED) {
      HWND edit = Control(kSettingBoxes[label]);
      if (IsWindowEnabled(edit)) {
        SetFocus(edit);
        // The range from 0 to -1 selects the whole text, so typing replaces the old value.
        SendMessageW(edit, EM_SETSEL, 0, -1);
      }
    }
  } else if (Id == idVersions) {
    if (Code == CBN_SELCHANGE)
      FSession->SelectVersion(static_cast<int>(SendMessageW(Control(idVersions), CB_GETCURSEL, 0, 0)));
  } else if (Id == idList) {
    if (Code == LBN_SELCHANGE) ShowPartChoices();
  } else if (Id == idCopies) {
    if (Code == EN_KILLFOCUS) TakeCopies();
  } else if (Id == idPartRotations) {
    // With nothing selected the result is negative; the range check below keeps such a value from
    // being cast to a rule.
    const LRESULT rule = SendMessageW(Control(idPartRotations), CB_GETCURSEL, 0, 0);
    if (Code == CBN_SELCHANGE && ChosenPart() >= 0 && rule >= 0 && rule < kPartRotationsCount)
      FSession->SetRotations(static_cast<std::size_t>(ChosenPart()), static_cast<TPartRotations>(rule));
  } else if (Id == idSheets) {
    if (Code == EN_CHANGE) FSession->SetSheetsText(platform::WideToUtf8(WindowText(Control(idSheets))));
  }
}

// Looks at a key before the usual dispatch and returns true when it has been used up here. Keys
// meant for windows outside this one, such as a message box, are left alone.
bool TWin32Main::TranslateKey(const MSG& Message) {
  if (Message.message != WM_KEYDOWN || !FWindow) return false;
  if (Message.hwnd != FWindow && !IsChild(FWindow, Message.hwnd)) return false;
  HWND focus = GetFocus();
  if (Message.wParam == VK_RETURN) {
    const int id = focus ? GetDlgCtrlID(focus) : 0;
    if (focus && IsChild(FWindow, focus) && IsPushButton(id) && IsWindowEnabled(focus)) {
      // The focused button is pressed directly by its id. A disabled button is passed over, as it
      // is for the mouse.
      Press(id);
      return true;
    }
    // Enter in the Adet box takes the count, as leaving the box does.
    if (focus == Control(idCopies)) {
      TakeCopies();
      return true;
    }
    return false;
  }
  if (Message.wParam == VK_ESCAPE && FSession->Busy()) {
    // An open version list closes first, as everywhere.
    if (SendMessageW(Control(idVersions), CB_GETDROPPEDSTATE, 0, 0)) return false;
    // While the session is busy Esc is used up even if the cancel button is disabled, so it has no
    // other effect then.
    if (IsWindowEnabled(Control(idCancel))) FSession->Cancel();
    return true;
  }
  return false;
}

LRESULT CALLBACK TWin32Main::Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  // Messages that come before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no object here
  // and get the default handling.
  auto* self = reinterpret_cast<TWin32Main*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (Message == WM_NCCREATE) {
    // This is the pointer the constructor gave CreateWindowExW as its last argument.
    self = static_cast<TWin32Main*>(reinterpret_cast<const CREATESTRUCTW*>(LParam)->lpCreateParams);
    self->FWindow = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(Window, Message, WParam, LParam);
  const LRESULT result = self->Handle(Message, WParam, LParam);
  if (Message == WM_NCDESTROY) {
    // WM_NCDESTROY is the window's last message. The link is cut after Handle has finished with
    // it, and the null FWindow tells the destructor and ShowChanges that the window is gone.
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    self->FWindow = nullptr;
  }
  return result;
}

LRESULT TWin32Main::Handle(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case kRunPostedMessage:
      FPoster.RunPosted();
      return 0;
    case WM_COMMAND:
      // LParam is the control's handle; it is zero for menu and accelerator commands, which are
      // ignored.
      if (LParam) Command(LOWORD(WParam), HIWORD(WParam));
      return 0;
    case WM_SIZE:
      // A WM_SIZE that comes before CreateControls has nothing to place yet.
      if (FControls[0]) LayOut();
      return 0;
    case WM_GETMINMAXINFO: {
      const SIZE least = OuterSize(Scaled(kMinClientWidth, FDpi), Scaled(kMinClientHeight, FDpi), FDpi);
      auto* limits = reinterpret_cast<MINMAXINFO*>(LParam);
      // The limit applies to the outer size, so the frame is added: the least client area of 920 x
      // 455 becomes 1380 x 683 at 144 dpi before that.
      limits->ptMinTrackSize = POINT{least.cx, least.cy};
      return 0;
    }
    case WM_DPICHANGED:
      // The high word is the vertical DPI, which equals the horizontal one here, and LParam points
      // to the rectangle Windows suggests for the new monitor.
      OnDpiChanged(HIWORD(WParam), *reinterpret_cast<const RECT*>(LParam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(WParam) == WA_INACTIVE) {
        // Kept so that coming back to the window returns to the same control. If that control is
        // gone or disabled by then, the first tab stop gets the focus, or the window itself when
        // there is none.
        FFocusWhenActive = GetFocus();
      } else {
        HWND focus = FFocusWhenActive;
        if (!focus || !IsChild(FWindow, focus) || !IsWindowEnabled(focus)) focus = GetNextDlgTabItem(FWindow, nullptr, FALSE);
        SetFocus(focus ? focus : FWindow);
      }
      return 0;
    case WM_CLOSE:
      // While busy the window stays; the session cancels a read or nest, or says it waits.
      if (FSession->QueryClose()) DestroyWindow(FWindow);
      // Returning without the default handling is what keeps the window open when the session
      // refuses, since DefWindowProcW would destroy it.
      return 0;
    case WM_DESTROY:
      // The session is stopped while the poster is still open, and the poster closes while the
      // window handle still exists. The quit message then ends the program's message loop.
      FSession->Stop();
      FPoster.Close();
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(FWindow, Message, WParam, LParam);
}

}  // namespace lumar::win32
