/*
 * Creates the preview's child window and paints it. Each window carries its own heap-allocated
 * TPreviewState, which holds the owner's source pointer and a point buffer reused from paint to
 * paint. On WM_PAINT the source is asked for the scene at the current client size and for the
 * font, and DrawPreviewScene draws both into a memory bitmap. RegisterPreviewClass has to run
 * before CreatePreviewWindow, which names that class.
 */
#include "app/win32/uWin32Preview.h"

#include "app/win32/uWin32ControlIds.h"
#include "platform/win32/uWin32Text.h"

namespace lumar::win32 {

namespace {

COLORREF Colour(const TPreviewColour& Value) { return RGB(Value.Red, Value.Green, Value.Blue); }

struct TPreviewState {
  const TPreviewSource* Source = nullptr;
  std::vector<POINT> Points;
};

// A GDI object selected into a device context while it lives, then deleted.
class TSelected {
 public:
  TSelected(HDC Dc, HGDIOBJ Object) : FDc(Dc), FObject(Object), FOld(SelectObject(Dc, Object)) {}
  ~TSelected() {
    // The old object goes back first, because GDI objects must not be deleted while a device
    // context has them selected.
    SelectObject(FDc, FOld);
    DeleteObject(FObject);
  }
  TSelected(const TSelected&) = delete;
  TSelected& operator=(const TSelected&) = delete;

 private:
  HDC FDc;
  HGDIOBJ FObject;
  HGDIOBJ FOld;
};

void Paint(HWND Window, TPreviewState& State) {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(Window, &paint);
  RECT client;
  GetClientRect(Window, &client);
  const int width = client.right;
  const int height = client.bottom;
  // An empty client area is not drawn, but BeginPaint and EndPaint still run: without them the
  // region stays invalid and WM_PAINT keeps coming.
  if (width > 0 && height > 0 && State.Source) {
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (memory && bitmap) {
      HGDIOBJ old = SelectObject(memory, bitmap);
      DrawPreviewScene(memory, width, height, State.Source->Scene(width, height), State.Source->Font(), State.Points);
      BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY);
      // Takes the bitmap out of the memory context so that it can be deleted below.
      SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
  }
  EndPaint(Window, &paint);
}

LRESULT CALLBACK PreviewProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* state = reinterpret_cast<TPreviewState*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  switch (Message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(LParam);
      // The window owns this state until WM_NCDESTROY, the last message it gets. The break leads
      // on to DefWindowProcW, whose nonzero result lets creation continue.
      state = new TPreviewState{static_cast<const TPreviewSource*>(create->lpCreateParams), {}};
      SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      break;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
      delete state;
      break;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT:
      if (state) {
        Paint(Window, *state);
        return 0;
      }
      break;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

}  // namespace

void RegisterPreviewClass(HINSTANCE Instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  // Redrawn whole on every size change: the sheet is centred and scaled to the size.
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = PreviewProc;
  window_class.hInstance = Instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kPreviewClass;
  RegisterClassExW(&window_class);
}

HWND CreatePreviewWindow(HWND Parent, int Id, const TPreviewSource* Source) {
  // Starts with no size, so nothing is drawn until the parent places it. For a child window the
  // menu argument carries the control ID, and the last argument comes back in WM_NCCREATE as
  // lpCreateParams.
  return CreateWindowExW(0, kPreviewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Parent, GWLP_HINSTANCE)),
                         const_cast<TPreviewSource*>(Source));
}

void DrawPreviewScene(HDC Dc, int Width, int Height, const TPreviewScene& Scene, HFONT Font,
                      std::vector<POINT>& Points) {
  const RECT all{0, 0, Width, Height};
  HBRUSH background = CreateSolidBrush(Colour(kPreviewBackground));
  FillRect(Dc, &all, background);
  DeleteObject(background);

  const TPreviewFrame& frame = Scene.Frame;
  if (!frame.ShowsSheet) {
    // The font belongs to the caller, so it is only selected and put back, not wrapped in
    // TSelected, which would delete it.
    HGDIOBJ old_font = SelectObject(Dc, Font ? static_cast<HGDIOBJ>(Font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, Colour(kPreviewText));
    const std::wstring text = platform::Utf8ToWide(kPreviewPlaceholder);
    // TextOutW places the text's top left corner at the point (TA_TOP | TA_LEFT).
    SetTextAlign(Dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    TextOutW(Dc, kPreviewMargin, kPreviewMargin, text.c_str(), static_cast<int>(text.size()));
    SelectObject(Dc, old_font);
    return;
  }

  HBRUSH sheet_brush = CreateSolidBrush(Colour(kPreviewSheet));
  for (std::int32_t k = 0; k < frame.Sheets; ++k) {
    const int left = frame.Left + PreviewSheetLeft(frame, k);
    // Bottom is the sheets' lower edge and y grows downwards: with Bottom 500 and SheetHeightPx
    // 300 the sheet fills rows 200 to 499, as FillRect leaves out the right and bottom edges.
    const RECT sheet{left, frame.Bottom - frame.SheetHeightPx, left + frame.SheetWidthPx, frame.Bottom};
    FillRect(Dc, &sheet, sheet_brush);
  }
  DeleteObject(sheet_brush);

  TSelected pen(Dc, CreatePen(PS_SOLID, 1, Colour(kPreviewPartOutline)));
  TSelected brush(Dc, CreateSolidBrush(Colour(kPreviewPartFill)));
  // Even-odd: a part's holes stay open, and a part in another's hole shows there.
  SetPolyFillMode(Dc, ALTERNATE);
  for (const TPreviewPolygon& part : Scene.Parts) {
    if (part.Points.empty()) continue;
    Points.resize(part.Points.size());
    for (std::size_t i = 0; i < part.Points.size(); ++i) Points[i] = POINT{part.Points[i].X, part.Points[i].Y};
    // Counts splits the one point array into closed rings: {4, 3} takes points 0 to 3 as the first
    // and 4 to 6 as the second. The counts must not add up to more than the points copied above.
    PolyPolygon(Dc, Points.data(), part.Counts.data(), static_cast<int>(part.Counts.size()));
  }
}

}  // namespace lumar::win32
