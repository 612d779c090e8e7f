// The window modes of the program on Windows: the window with its message loop, and
// "--ui-test", which creates and shows the window, lets it paint, writes one line to its log
// and leaves.

#include "app/win32/uWindows.h"

#include <string>

#include "app/uNestCommand.h"
#include "app/uProgramStart.h"
#include "app/uStartupLog.h"
#include "app/win32/uWin32Main.h"
#include "geometry/uExceptions.h"
#include "platform/win32/uWin32Text.h"

namespace lumar {

namespace {

// Runs the messages already queued (the first paint of every control), then returns.
void DispatchPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int RunMessageLoop(win32::TWin32Main& Window) {
  MSG message;
  int result;
  while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (Window.TranslateKey(message)) continue;
    // Tab and the arrow keys move between the controls as in a dialog.
    if (Window.Window() && IsDialogMessageW(Window.Window(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return result < 0 ? 1 : static_cast<int>(message.wParam);
}

std::string WindowCaption(HWND Window) {
  wchar_t caption[256] = {};
  const int length = GetWindowTextW(Window, caption, 256);
  return platform::WideToUtf8(caption, static_cast<std::size_t>(length));
}

}  // namespace

int RunWindow(const std::vector<std::string>& Args, bool SmokeTest, const std::string& DocumentPath) {
  const std::string log_path = StartupLogPath(Args, SmokeTest);
  try {
    std::function<std::string(const std::string&)> after_export;
    if (!DocumentPath.empty()) after_export = OpenDrawingForWindow(DocumentPath);
    win32::TWin32Main main_window(GetModuleHandleW(nullptr), after_export);
    if (SmokeTest) {
      main_window.Show(SW_SHOWNORMAL);
      DispatchPending();
      if (!IsWindowVisible(main_window.Window())) throw Exception("Lumar penceresi gösterilemedi.");
      WriteSingleLineLog(log_path, WindowShownLine(WindowCaption(main_window.Window())));
      return 0;
    }
    main_window.Show(SW_SHOWDEFAULT);
    return RunMessageLoop(main_window);
  } catch (const std::exception& error) {
    LogStartFailure(log_path, error);
    if (!SmokeTest) {
      const std::wstring text = platform::Utf8ToWide(FailureText(error));
      MessageBoxW(nullptr, text.c_str(), L"Lumar", MB_OK | MB_ICONERROR);
    }
    return 1;
  }
}

}  // namespace lumar
