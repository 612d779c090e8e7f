#pragma once

// The main window on Windows: the job session (TLumarSession) shown with Win32's standard
// controls. Every control has its ID (uWin32ControlIds.h), its place (uWin32Layout.h) and the
// session's enabling; the window forwards each click, edit and choice to the session and
// shows what the session says changed. The worker's replies and progress come back as posted
// messages. Text goes to and from the controls as UTF-16. Per-monitor DPI aware: positions
// and fonts follow the DPI of the monitor the window is on. All of it runs on the thread that
// created the window, which runs the message loop (see TranslateKey).

#include "app/win32/uWindows.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/uLumarSession.h"
#include "app/win32/uWin32ControlIds.h"
#include "app/win32/uWin32Layout.h"
#include "app/win32/uWin32Poster.h"
#include "app/win32/uWin32Preview.h"

namespace lumar::win32 {

class TWin32Main {
 public:
  // Creates the window (hidden, centred on the primary monitor, 940 x 635 client pixels at
  // 96 dpi) with its controls, then starts the session, which scans for installations.
  // AfterExport as TLumarSession's. Raises Exception when the window cannot be created.
  explicit TWin32Main(HINSTANCE Instance,
                      std::function<std::string(const std::string& Status)> AfterExport = {});
  // Destroys the window if it is still open (the session stops first).
  ~TWin32Main();
  TWin32Main(const TWin32Main&) = delete;
  TWin32Main& operator=(const TWin32Main&) = delete;

  HWND Window() const { return FWindow; }
  void Show(int ShowCommand);

  // The keys the window gives a meaning before the dialog manager sees them: Enter on a
  // focused push button presses it, Esc while busy is "İptal". True when Message was used.
  bool TranslateKey(const MSG& Message);

 private:
  static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  LRESULT Handle(UINT Message, WPARAM WParam, LPARAM LParam);
  void CreateControls();
  void MakeFonts();
  void ApplyFonts();
  void LayOut();
  void PlaceOnScreen();
  void Command(int Id, int Code);
  void Press(int Id);
  void ShowChanges(TLumarChanges Changes);
  void ShowEnabling();
  void ShowPartRows();
  // The Adet and rotation rule of the part chosen in the list; blank and disabled for none.
  void ShowPartChoices();
  // The Adet box's text, when it differs from the chosen part's count, to the session.
  void TakeCopies();
  int ChosenPart() const;  // the list's chosen row, -1 when it is no part
  void ShowVersions();
  void Warn(const std::string& Text);
  void OnDpiChanged(int Dpi, const RECT& Suggested);
  HWND Control(TControlId Id) const { return FControls[Id - idHeaderTitle]; }
  SIZE TextSize(HWND Control) const;

  HINSTANCE FInstance;
  HWND FWindow = nullptr;
  std::array<HWND, kControlCount> FControls{};
  TWindowPoster FPoster;
  std::unique_ptr<TLumarSession> FSession;
  TPreviewSource FPreviewSource;
  int FDpi = 96;
  int FLineHeight = 17;
  HFONT FFont = nullptr;
  HFONT FBold = nullptr;
  // The control that had the focus before it was disabled (it gets it back when enabled
  // again), and the one that had it when the window was last deactivated.
  HWND FFocusWhenEnabled = nullptr;
  HWND FFocusWhenActive = nullptr;
  std::vector<std::wstring> FListRows;  // as the parts list shows them
};

}  // namespace lumar::win32
