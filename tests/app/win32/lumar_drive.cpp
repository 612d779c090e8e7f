// Drives lumar.exe's window as its user would, from another process, for
// scripts/test-windows.sh (Wine on a virtual display, the stand-in Illustrator registered and
// running with a drawing open, everything in it selected):
//
//   lumar_drive LUMAR.EXE FOLDER [--screenshot]
//
// Checks the program's manifest, icon and version resource; starts it, finds its window
// (FindWindowW) and its controls (GetDlgItem, the IDs of uWin32ControlIds.h); checks that the
// window opens centred and that Tab visits the controls in their order; then connects, reads,
// tries a setting that is not a number, nests three times (closed while busy, Esc while busy,
// to the end: with the last part chosen in the list, its Adet 2 and rotation rule "0° ve 180°",
// and "Levha sayısı" otomatik), checks how the window resizes, exports with Enter on the
// focused button, looks for the result layer in the stand-in's document (a frame for each
// sheet used, both copies), makes an export fail to see the warning box, and closes the
// window. Each step waits for its status text with a deadline and fails at once when a
// warning box appears that was not asked for. With --screenshot it writes
// FOLDER\layout-shown once the last nest's layout is drawn (holding the window's client area on
// the screen as WIDTHxHEIGHT+LEFT+TOP) and waits for FOLDER\screenshot-taken before going on.
// Prints each step; exit code 0 when every check passed.

#define NOMINMAX
#include <windows.h>
#include <oleauto.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/win32/uWin32ControlIds.h"

namespace {

using namespace lumar::win32;
using TClock = std::chrono::steady_clock;

constexpr wchar_t kStandInProgID[] = L"Illustrator.Application.29";
constexpr int kMessageBoxTextId = 0xFFFF;  // the static control holding a message box's text

struct EDriveFailure {
  std::string Text;
};

std::string Utf8(const std::wstring& Text) {
  if (Text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), result.data(), length, nullptr, nullptr);
  return result;
}

[[noreturn]] void Fail(const std::wstring& Text) { throw EDriveFailure{Utf8(Text)}; }

void Require(bool Condition, const std::wstring& Text) {
  if (!Condition) Fail(Text);
}

void Say(const std::wstring& Text) {
  std::printf("lumar_drive: %s\n", Utf8(Text).c_str());
  std::fflush(stdout);
}

double SecondsSince(TClock::time_point Start) {
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

std::wstring TextOf(HWND Window) {
  wchar_t buffer[2048] = {};
  const LRESULT length = SendMessageW(Window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer));
  return std::wstring(buffer, static_cast<std::size_t>(length));
}

bool StartsWith(const std::wstring& Text, const std::wstring& Start) { return Text.rfind(Start, 0) == 0; }
bool EndsWith(const std::wstring& Text, const std::wstring& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}
bool Contains(const std::wstring& Text, const std::wstring& Part) { return Text.find(Part) != std::wstring::npos; }

// A message box owned by Owner, or null.
HWND OwnedMessageBox(HWND Owner) {
  struct TSearch {
    HWND Owner;
    HWND Found;
  } search{Owner, nullptr};
  EnumWindows(
      [](HWND Window, LPARAM Data) -> BOOL {
        auto* found = reinterpret_cast<TSearch*>(Data);
        wchar_t name[32] = {};
        GetClassNameW(Window, name, 32);
        if (GetWindow(Window, GW_OWNER) == found->Owner && IsWindowVisible(Window) && std::wcscmp(name, L"#32770") == 0) {
          found->Found = Window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

class TDrivenWindow {
 public:
  TDrivenWindow(const std::wstring& Program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring command = L"\"" + Program + L"\"";
    const TClock::time_point start = TClock::now();
    Require(CreateProcessW(Program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &FProcess) != 0,
            L"lumar.exe could not be started");
    for (;;) {
      HWND window = FindWindowW(kMainWindowClass, L"Lumar");
      DWORD owner = 0;
      if (window) GetWindowThreadProcessId(window, &owner);
      if (window && owner == FProcess.dwProcessId && IsWindowVisible(window)) {
        FWindow = window;
        break;
      }
      Require(WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT, L"lumar.exe ended before its window opened");
      Require(SecondsSince(start) < 30, L"no window of class LumarMainWindow captioned \"Lumar\" within 30 s");
      Sleep(5);
    }
    OpenSeconds = SecondsSince(start);
    FThread = GetWindowThreadProcessId(FWindow, nullptr);
  }

  ~TDrivenWindow() {
    if (WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(FProcess.hProcess, 3);
    CloseHandle(FProcess.hThread);
    CloseHandle(FProcess.hProcess);
  }

  double OpenSeconds = 0;  // from CreateProcess to the window being visible
  HWND Window() const { return FWindow; }
  HANDLE Process() const { return FProcess.hProcess; }

  HWND Control(TControlId Id) const {
    HWND control = GetDlgItem(FWindow, Id);
    Require(control != nullptr, L"no control with ID " + std::to_wstring(Id));
    return control;
  }
  std::wstring Text(TControlId Id) const { return TextOf(Control(Id)); }
  std::wstring Status() const { return Text(idStatus); }
  bool Enabled(TControlId Id) const { return IsWindowEnabled(Control(Id)) != 0; }

  void Click(TControlId Id) {
    Require(Enabled(Id), L"the control " + std::to_wstring(Id) + L" (" + Text(Id) + L") is disabled");
    SendMessageW(Control(Id), BM_CLICK, 0, 0);
  }
  void Type(TControlId Id, const std::wstring& Value) {
    SendMessageW(Control(Id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
  }

  // Waits until Done holds for the status text; fails when a warning box turns up, the
  // window goes or Seconds pass.
  std::wstring WaitStatus(const std::wstring& Step, const std::function<bool(const std::wstring&)>& Done,
                          double Seconds = 60) {
    const TClock::time_point start = TClock::now();
    for (;;) {
      Require(IsWindow(FWindow) != 0, Step + L": the window has gone");
      const std::wstring status = Status();
      if (Done(status)) return status;
      if (HWND box = OwnedMessageBox(FWindow)) Fail(Step + L": a warning box: " + TextOf(GetDlgItem(box, kMessageBoxTextId)));
      Require(SecondsSince(start) < Seconds, Step + L": no status of the expected kind within " +
                                                 std::to_wstring(int(Seconds)) + L" s; the last was \"" + status + L"\"");
      Sleep(2);
    }
  }

  // Moves the keyboard focus of the window's thread to Id, as a click or Tab would.
  void Focus(TControlId Id) {
    const DWORD self = GetCurrentThreadId();
    Require(AttachThreadInput(self, FThread, TRUE) != 0, L"AttachThreadInput failed");
    SetFocus(Control(Id));
    AttachThreadInput(self, FThread, FALSE);
    Require(FocusedControl() == Control(Id), L"the focus did not move");
  }
  HWND FocusedControl() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(FThread, &info) ? info.hwndFocus : nullptr;
  }
  void PressKey(HWND Target, WPARAM Key) {
    PostMessageW(Target, WM_KEYDOWN, Key, 1);
    PostMessageW(Target, WM_KEYUP, Key, 1 | (1u << 30) | (1u << 31));
  }
  // Tab from the focused control visits Order's controls one after the other.
  void TabThrough(std::initializer_list<TControlId> Order) {
    const TControlId* previous = nullptr;
    for (const TControlId& id : Order) {
      if (previous) {
        PressKey(FocusedControl(), VK_TAB);
        const TClock::time_point pressed = TClock::now();
        while (FocusedControl() != Control(id)) {
          Require(SecondsSince(pressed) < 5, L"Tab after control " + std::to_wstring(*previous) +
                                                 L" did not go to control " + std::to_wstring(id));
          Sleep(2);
        }
      }
      previous = &id;
    }
  }
  // A click on the list's row Row, which is in view.
  void ClickRow(int Row) {
    HWND list = Control(idList);
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    const LPARAM point = MAKELPARAM(5, (Row - top) * height + height / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
  }
  std::wstring Row(int Index) const {
    wchar_t row[512] = {};
    SendMessageW(Control(idList), LB_GETTEXT, Index, reinterpret_cast<LPARAM>(row));
    return row;
  }
  // Waits until Done holds for the list's row Index.
  void WaitRow(const std::wstring& Step, int Index, const std::function<bool(const std::wstring&)>& Done) {
    const TClock::time_point start = TClock::now();
    while (!Done(Row(Index))) {
      if (HWND box = OwnedMessageBox(FWindow))
        Fail(Step + L": a warning box: " + TextOf(GetDlgItem(box, kMessageBoxTextId)));
      Require(SecondsSince(start) < 10,
              Step + L": row " + std::to_wstring(Index + 1) + L" reads \"" + Row(Index) + L"\"");
      Sleep(2);
    }
  }

  RECT ClientRectOf(TControlId Id) const {
    RECT rect{};
    GetWindowRect(Control(Id), &rect);
    MapWindowPoints(HWND_DESKTOP, FWindow, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  SIZE ClientSize() const {
    RECT rect{};
    GetClientRect(FWindow, &rect);
    return SIZE{rect.right, rect.bottom};
  }
  void SetClientSize(int Width, int Height) {
    RECT rect{0, 0, Width, Height};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_EXSTYLE)));
    SetWindowPos(FWindow, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

 private:
  PROCESS_INFORMATION FProcess{};
  HWND FWindow = nullptr;
  DWORD FThread = 0;
};

// Runs Script in the running stand-in (DoJavaScript) and returns its result text.
std::wstring StandInScript(const std::wstring& Script) {
  CLSID id{};
  Require(SUCCEEDED(CLSIDFromProgID(kStandInProgID, &id)), L"the stand-in's ProgID is not registered");
  IUnknown* running = nullptr;
  Require(SUCCEEDED(GetActiveObject(id, nullptr, &running)), L"the stand-in is not running");
  IDispatch* application = nullptr;
  const HRESULT found = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&application));
  running->Release();
  Require(SUCCEEDED(found), L"the stand-in has no IDispatch");
  DISPID member = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"DoJavaScript");
  HRESULT result = application->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &member);
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = SysAllocStringLen(Script.data(), static_cast<UINT>(Script.size()));
  VARIANT answer;
  VariantInit(&answer);
  DISPPARAMS parameters{&argument, nullptr, 1, 0};
  if (SUCCEEDED(result))
    result = application->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &answer,
                                 nullptr, nullptr);
  std::wstring text;
  if (SUCCEEDED(result) && answer.vt == VT_BSTR) text.assign(answer.bstrVal, SysStringLen(answer.bstrVal));
  VariantClear(&argument);
  VariantClear(&answer);
  application->Release();
  Require(SUCCEEDED(result), L"DoJavaScript in the stand-in failed");
  return text;
}

int IntegerOf(const std::wstring& Text) { return static_cast<int>(std::wcstol(Text.c_str(), nullptr, 10)); }

void WaitForFile(const std::wstring& Path, double Seconds) {
  const TClock::time_point start = TClock::now();
  while (GetFileAttributesW(Path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Require(SecondsSince(start) < Seconds, L"no " + Path + L" within " + std::to_wstring(int(Seconds)) + L" s");
    Sleep(50);
  }
}

// The program's version text (StringFileInfo, Turkish block) named Name.
std::wstring VersionText(const std::wstring& Program, const wchar_t* Name) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(Program.c_str(), &ignored);
  std::vector<unsigned char> block(size);
  if (size == 0 || !GetFileVersionInfoW(Program.c_str(), 0, size, block.data())) return L"";
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\041F04B0\\") + Name;
  if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return L"";
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

// The manifest, the icon and the version that Explorer and the loader read from the file.
void CheckResources(const std::wstring& Program) {
  HMODULE file = LoadLibraryExW(Program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  Require(file != nullptr, L"lumar.exe cannot be opened for its resources");
  const bool manifest = FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) != nullptr;
  const bool icon = FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)) != nullptr;  // RT_GROUP_ICON
  FreeLibrary(file);
  Require(manifest && icon, L"lumar.exe lacks its manifest or its icon");
  const std::wstring description = VersionText(Program, L"FileDescription");
  Require(description == L"Lumar: Illustrator yerleşim" && !VersionText(Program, L"ProductVersion").empty(),
          L"lumar.exe's version resource says \"" + description + L"\"");
}

void Drive(const std::wstring& Program, const std::wstring& Folder, bool Screenshot) {
  CheckResources(Program);
  TDrivenWindow lumar(Program);
  Say(L"window open after " + std::to_wstring(lumar.OpenSeconds) + L" s");
  Require(TextOf(lumar.Window()) == L"Lumar", L"the caption is not \"Lumar\"");
  // Per monitor, from the manifest (Wine 8 does not tell version 2 from version 1).
  Require(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(lumar.Window())) ==
              DPI_AWARENESS_PER_MONITOR_AWARE,
          L"the window is not per-monitor DPI aware");

  // At start: the scan has found the stand-in; the automatic entry is chosen.
  lumar.WaitStatus(L"scan", [](const std::wstring& Status) { return Status == L"1 Illustrator kaydı bulundu."; }, 10);
  HWND versions = lumar.Control(idVersions);
  Require(SendMessageW(versions, CB_GETCOUNT, 0, 0) == 2 && SendMessageW(versions, CB_GETCURSEL, 0, 0) == 0,
          L"the version list does not hold the automatic entry and the stand-in, the first chosen");
  wchar_t entry[256] = {};
  SendMessageW(versions, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
  Require(std::wstring(entry) == L"Otomatik (açık oturuma öncelik ver)", L"the automatic entry reads " + std::wstring(entry));
  const struct {
    TControlId Id;
    const wchar_t* Caption;
    bool Enabled;
  } start_controls[] = {
      {idScan, L"Sürümleri Tara", true},          {idConnect, L"Bağlan", true},
      {idLaunch, L"Gerekirse Illustrator’u başlat", true},
      {idRead, L"Seçili Vektörleri Oku", false},  {idNest, L"Yerleşimi Hesapla", false},
      {idExport, L"Illustrator’a Aktar", false},  {idCancel, L"İptal", false},
      {idHoles, L"Delik içine yerleştir", true},  {idWidthLabel, L"Levha eni (mm)", true},
      {idCopiesLabel, L"Adet", true},             {idCopies, L"", false},
      {idPartRotations, L"işin dönüş adımı", false}, {idSheetsLabel, L"Levha sayısı", true},
      {idSheets, L"1", true},
  };
  for (const auto& control : start_controls) {
    Require(lumar.Text(control.Id) == control.Caption, L"control " + std::to_wstring(control.Id) + L" reads \"" +
                                                           lumar.Text(control.Id) + L"\", not \"" + control.Caption + L"\"");
    Require(lumar.Enabled(control.Id) == control.Enabled,
            std::wstring(control.Caption) + (control.Enabled ? L" is disabled at start" : L" is enabled at start"));
  }
  Require(SendMessageW(lumar.Control(idPartRotations), CB_GETCOUNT, 0, 0) == 4,
          L"the rotation rules are not the four of a part");
  Say(L"start: the scan found the stand-in; captions and enabled controls as expected");

  // Centred on the primary monitor's work area.
  RECT frame{}, work{};
  GetWindowRect(lumar.Window(), &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  Require(std::abs((frame.left + frame.right) - (work.left + work.right)) <= 1 &&
              std::abs((frame.top + frame.bottom) - (work.top + work.bottom)) <= 1,
          L"the window is not centred on the screen");

  // Tab visits the enabled controls in their order, and wraps round.
  lumar.Focus(idVersions);
  lumar.TabThrough({idVersions, idScan, idConnect, idLaunch, idWidth, idHeight, idGap, idBorder, idRotation, idSeconds,
                    idHoles, idImprove, idCarryOpen, idList, idSheets, idVersions});
  Say(L"Tab: through the enabled controls in order");

  lumar.Click(idConnect);
  const std::wstring connected = lumar.WaitStatus(L"connect", [](const std::wstring& Status) {
    return StartsWith(Status, L"Illustrator ") && EndsWith(Status, L" bağlı.");
  });
  Require(lumar.Enabled(idRead) && !lumar.Enabled(idNest), L"after connecting, Read is not enabled or Nest is");
  Say(L"connect: " + connected);

  lumar.Click(idRead);
  const std::wstring read = lumar.WaitStatus(L"read", [](const std::wstring& Status) { return EndsWith(Status, L" parça okundu."); });
  const std::size_t dot = read.rfind(L"· ");
  const int parts = dot == std::wstring::npos ? 0 : IntegerOf(read.substr(dot + 2));
  HWND list = lumar.Control(idList);
  Require(parts > 0 && SendMessageW(list, LB_GETCOUNT, 0, 0) >= parts, L"the parts list does not hold the parts read");
  wchar_t row[512] = {};
  SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
  Require(StartsWith(row, L"1. "), L"the first row reads \"" + std::wstring(row) + L"\"");
  Require(lumar.Enabled(idNest), L"after reading, Nest is disabled");
  Say(L"read: " + read);

  // A sheet width that is not a number: the message, nothing submitted.
  lumar.Type(idWidth, L"abc");
  lumar.Click(idNest);
  Require(lumar.Status() == L"Levha eni için geçerli bir sayı girin.", L"a width of \"abc\" shows \"" + lumar.Status() + L"\"");
  Require(lumar.Enabled(idNest) && !lumar.Enabled(idCancel), L"a refused setting left the window busy");
  Say(L"refused setting: " + lumar.Status());
  const struct {
    TControlId Id;
    const wchar_t* Value;
  } settings[] = {{idWidth, L"350"}, {idHeight, L"280"}, {idGap, L"3"}, {idBorder, L"5"}, {idSeconds, L"30"}};
  for (const auto& setting : settings) lumar.Type(setting.Id, setting.Value);

  const auto improving = [](const std::wstring& Status) { return StartsWith(Status, L"Yerleşim iyileştiriliyor…"); };
  const auto ready = [](const std::wstring& Status) { return Status == L"Yerleşim hazır."; };

  // Closing while a nest runs cancels it and keeps the window open.
  lumar.Click(idNest);
  Require(!lumar.Enabled(idNest) && lumar.Enabled(idCancel), L"a running nest leaves Nest enabled or Cancel disabled");
  lumar.WaitStatus(L"nest, improving", improving);
  // The cancel ends the nest at once; "İptal bekleniyor…" shows only until its reply, which
  // may come before the status can be read here, so what counts is how the nest ended.
  SendMessageW(lumar.Window(), WM_CLOSE, 0, 0);
  lumar.WaitStatus(L"nest closed while busy", ready);
  Require(IsWindow(lumar.Window()) && Contains(lumar.Text(idSummary), L"iptal edildi"),
          L"closing while busy closed the window or did not cancel the improvement: " + lumar.Text(idSummary));
  Say(L"close while busy: the window stays; " + lumar.Text(idSummary));

  // Esc while busy is İptal.
  lumar.Click(idNest);
  lumar.WaitStatus(L"nest, improving", improving);
  lumar.PressKey(lumar.Window(), VK_ESCAPE);
  lumar.WaitStatus(L"nest cancelled with Esc", ready);
  Require(Contains(lumar.Text(idSummary), L"iptal edildi"), L"Esc did not cancel the nest: " + lumar.Text(idSummary));
  Say(L"Esc while busy: " + lumar.Text(idSummary));

  // A nest to its end: the placement runs alone.
  lumar.Click(idImprove);
  Require(SendMessageW(lumar.Control(idImprove), BM_GETCHECK, 0, 0) == BST_UNCHECKED, L"the improve box did not clear");
  lumar.Type(idSeconds, L"60");
  Require(lumar.Text(idSummary).empty() && !lumar.Enabled(idExport), L"an edited setting kept the layout");

  // The last part chosen in the list: its Adet and rotation rule shown and enabled.
  const int doubled = parts - 1;
  lumar.ClickRow(doubled);
  const TClock::time_point clicked = TClock::now();
  while (!lumar.Enabled(idCopies)) {
    Require(SecondsSince(clicked) < 5, L"a click on the last part's row did not enable its Adet");
    Sleep(2);
  }
  Require(SendMessageW(list, LB_GETCURSEL, 0, 0) == doubled && lumar.Text(idCopies) == L"1" &&
              lumar.Enabled(idPartRotations) && lumar.Text(idPartRotations) == L"işin dönüş adımı",
          L"the chosen part shows Adet \"" + lumar.Text(idCopies) + L"\" and \"" + lumar.Text(idPartRotations) + L"\"");
  lumar.Focus(idList);
  lumar.TabThrough({idList, idCopies, idPartRotations, idSheets});
  // A count out of range is refused and shown as it stays; Enter takes the box's count.
  const std::wstring name = lumar.Row(doubled).substr(lumar.Row(doubled).find(L". ") + 2);
  lumar.Focus(idCopies);
  lumar.Type(idCopies, L"0");
  lumar.PressKey(lumar.Control(idCopies), VK_RETURN);
  lumar.WaitStatus(
      L"Adet 0", [](const std::wstring& Status) { return Status == L"Adet 1 ile 10000 arasında bir tam sayı olmalı."; },
      10);
  Require(lumar.Text(idCopies) == L"1" && lumar.Row(doubled) == std::to_wstring(parts) + L". " + name,
          L"a refused Adet changed the part: \"" + lumar.Row(doubled) + L"\"");
  lumar.Type(idCopies, L"2");
  lumar.PressKey(lumar.Control(idCopies), VK_RETURN);
  lumar.WaitRow(L"Adet 2", doubled,
                [&](const std::wstring& Row) { return Row == std::to_wstring(parts) + L". " + name + L" · Adet 2"; });
  // The next rule in the closed list: "0° ve 180°".
  lumar.Focus(idPartRotations);
  lumar.PressKey(lumar.Control(idPartRotations), VK_DOWN);
  lumar.WaitRow(L"rotation rule", doubled,
                [](const std::wstring& Row) { return EndsWith(Row, L" · Adet 2 · 0° ve 180°"); });
  Require(SendMessageW(list, LB_GETCURSEL, 0, 0) == doubled && lumar.Text(idCopies) == L"2",
          L"the rewritten row is no longer chosen or its Adet reads \"" + lumar.Text(idCopies) + L"\"");
  lumar.Type(idSheets, L"otomatik");
  Say(L"part " + std::to_wstring(parts) + L": " + lumar.Row(doubled) + L"; Levha sayısı otomatik");

  lumar.Click(idNest);
  lumar.WaitStatus(L"nest", ready);
  const std::wstring summary = lumar.Text(idSummary);
  std::wsmatch counts;
  Require(std::regex_search(summary, counts,
                            std::wregex(L"^(\\d+) / (\\d+) parça · (\\d+) levha · Kullanım \\d+[.,]\\d%")),
          L"the summary reads \"" + summary + L"\"");
  const int placed = IntegerOf(counts[1].str());
  const int total = IntegerOf(counts[2].str());
  const int sheets = IntegerOf(counts[3].str());
  // Each part row says how many of its copies stayed out.
  int unplaced_copies = 0;
  const std::wregex out_of_several(L"\\((\\d+) yerleşmedi\\)");
  for (int i = 0; i < parts; ++i) {
    const std::wstring text = lumar.Row(i);
    std::wsmatch out;
    if (Contains(text, L" (yerleşmedi)")) ++unplaced_copies;
    else if (std::regex_search(text, out, out_of_several)) unplaced_copies += IntegerOf(out[1].str());
  }
  Require(placed > 0 && total == parts + 1 && unplaced_copies == total - placed && sheets >= 1,
          L"the summary and the \"yerleşmedi\" rows disagree: " + summary);
  Require(lumar.Enabled(idExport), L"after a nest, Export is disabled");
  Say(L"nest: " + summary);

  if (Screenshot) {
    // Painted now, not at the window's leisure; then the client area on the screen as
    // ImageMagick's -crop takes it: WIDTHxHEIGHT+LEFT+TOP.
    RedrawWindow(lumar.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    POINT origin{0, 0};
    ClientToScreen(lumar.Window(), &origin);
    const SIZE client = lumar.ClientSize();
    char geometry[64];
    const int length = std::snprintf(geometry, sizeof(geometry), "%ldx%ld+%ld+%ld\n", client.cx, client.cy,
                                     origin.x, origin.y);
    const std::wstring shown = Folder + L"\\layout-shown";
    HANDLE file = CreateFileW(shown.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    Require(file != INVALID_HANDLE_VALUE, L"cannot write " + shown);
    DWORD written = 0;
    WriteFile(file, geometry, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
    WaitForFile(Folder + L"\\screenshot-taken", 60);
  }

  // Resizing: the header stays, the footer follows the bottom, the list and the preview fill
  // the middle; the client area never gets smaller than 920 x 455 (at 96 dpi).
  const int dpi = static_cast<int>(GetDpiForWindow(lumar.Window()));
  const auto px = [dpi](int Length) { return MulDiv(Length, dpi, 96); };
  const SIZE opened = lumar.ClientSize();
  Require(opened.cx == px(940) && opened.cy == px(635), L"the client area did not open at 940 x 635");
  lumar.SetClientSize(px(1200), px(800));
  const RECT preview = lumar.ClientRectOf(idPreview);
  const RECT status = lumar.ClientRectOf(idStatus);
  const RECT read_button = lumar.ClientRectOf(idRead);
  Require(preview.left == px(255) && preview.top == px(187) && preview.right == px(1200) &&
              preview.bottom == px(800 - 54),
          L"the preview does not fill the middle of a 1200 x 800 window");
  Require(status.top == px(800 - 54 + 6) && read_button.left == px(14) && read_button.top == px(149),
          L"the footer or the header moved wrongly on resizing");
  lumar.SetClientSize(px(300), px(200));
  const SIZE least = lumar.ClientSize();
  Require(least.cx == px(920) && least.cy == px(455), L"the window got smaller than 920 x 455: " +
                                                          std::to_wstring(least.cx) + L" x " + std::to_wstring(least.cy));
  lumar.SetClientSize(px(940), px(635));
  Say(L"resizing: the preview fills the middle, the footer follows, at least 920 x 455");

  // Enter runs the focused button.
  lumar.Focus(idExport);
  lumar.PressKey(lumar.Control(idExport), VK_RETURN);
  const std::wstring exported =
      lumar.WaitStatus(L"export", [](const std::wstring& Status) { return StartsWith(Status, L"Aktarıldı · "); });
  std::wsmatch receipt;
  Require(std::regex_search(exported, receipt, std::wregex(L"^Aktarıldı · (NESTING_RESULT_[0-9_A-F]+) · (\\d+) parça$")) &&
              IntegerOf(receipt[2].str()) == placed,
          L"the export says \"" + exported + L"\"");
  // The button lost the focus while it was disabled and has it back.
  const TClock::time_point exported_at = TClock::now();
  while (lumar.FocusedControl() != lumar.Control(idExport)) {
    Require(SecondsSince(exported_at) < 5, L"the focus did not come back to the export button");
    Sleep(5);
  }
  Say(L"export (Enter on the focused button, which has the focus again): " + exported);

  // The result layer in the stand-in's document: the frames LEVHA_1 … of the sheets used, one
  // item per placement, of them the doubled part's two copies.
  const std::wstring layer = receipt[1].str();
  const std::wstring found = StandInScript(
      L"(function () { var layer; try { layer = app.activeDocument.layers.getByName('" + layer +
      L"'); } catch (e) { return 'missing'; } var frames = 0; "
      L"for (var k = 1; k <= 1000; k++) { try { layer.pathItems.getByName('LEVHA_' + k); } catch (e2) { break; } "
      L"frames = k; } var copies = 0; "
      L"for (var i = 0; i < layer.pageItems.length; i++) if (layer.pageItems[i].name === '" + name + L"') copies++; "
      L"return layer.pageItems.length + ' items, ' + frames + ' frames, ' + copies + ' copies'; })();");
  Require(found == std::to_wstring(placed + sheets) + L" items, " + std::to_wstring(sheets) + L" frames, 2 copies",
          L"the stand-in's document has for " + layer + L": " + found + L" (" + std::to_wstring(placed) +
              L" placed on " + std::to_wstring(sheets) + L" sheets)");
  Say(L"result layer in the stand-in's document: " + layer + L", " + found);

  // A failed export: the warning box owned by the window, with the status's text; the layout stays.
  StandInScript(L"app.documents.add(); 'added';");
  lumar.Click(idExport);
  const TClock::time_point asked = TClock::now();
  HWND box = nullptr;
  while (!(box = OwnedMessageBox(lumar.Window()))) {
    Require(SecondsSince(asked) < 30, L"a failed export showed no warning box");
    Sleep(5);
  }
  const std::wstring warning = TextOf(GetDlgItem(box, kMessageBoxTextId));
  Require(warning == L"Aktif belge değişti. Seçimi yeniden okuyun." && lumar.Status() == warning,
          L"the warning box says \"" + warning + L"\", the status \"" + lumar.Status() + L"\"");
  Require(!IsWindowEnabled(lumar.Window()), L"the warning box is not modal");
  SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  // The enabling follows once the box has returned.
  const TClock::time_point closing = TClock::now();
  while (IsWindow(box) || !lumar.Enabled(idExport)) {
    Require(SecondsSince(closing) < 10, IsWindow(box) ? L"the warning box did not close on OK"
                                                      : L"a failed export dropped the layout");
    Sleep(5);
  }
  Say(L"failed export: a modal warning box \"" + warning + L"\"; Export stays enabled");

  SendMessageW(lumar.Window(), WM_CLOSE, 0, 0);
  Require(WaitForSingleObject(lumar.Process(), 10000) == WAIT_OBJECT_0, L"lumar.exe did not end after its window closed");
  DWORD code = 1;
  GetExitCodeProcess(lumar.Process(), &code);
  Require(code == 0, L"lumar.exe ended with " + std::to_wstring(code));
  Say(L"closed: lumar.exe ended with 0");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lumar_drive LUMAR.EXE FOLDER [--screenshot]\n");
    return 2;
  }
  const bool screenshot = argc >= 4 && std::wcscmp(argv[3], L"--screenshot") == 0;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  int exit_code = 0;
  try {
    Drive(argv[1], argv[2], screenshot);
    Say(L"PASS");
  } catch (const EDriveFailure& failure) {
    std::fprintf(stderr, "lumar_drive: FAILED: %s\n", failure.Text.c_str());
    exit_code = 1;
  }
  CoUninitialize();
  return exit_code;
}
