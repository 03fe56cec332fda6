/*
 * Builds and runs the program's upgrade prompt on Windows. OpenUpgradeWindow makes a
 * Win32UpgradeWindow, and its Build does the setup in order: it registers the window class once,
 * paints an off-screen bitmap in the layout's colour, creates the fonts and brush, then creates
 * the window and its child controls. The class procedure ties each window handle to its object
 * through the window's user data from WM_NCCREATE, and lets go of it at WM_NCDESTROY. The erase
 * and paint handlers and the owner-drawn labels all copy from the memory DC holding that bitmap,
 * so fills from PaintBackground show under all of them. Run keeps the events only while it runs,
 * raises load, then pumps messages until the window is gone.
 */
#include "platform/upgrade_window.h"

#include <cmath>
#include <exception>

#include "platform/unique_handle.h"
#include "platform/win32/lock_screen_window.h"  // gdi_object_traits
#include "platform/win32/user32.h"
#include "platform/window.h"

namespace vlm::platform {
namespace {

using win32::gdi_object_traits;
using unique_gdi = unique_handle<gdi_object_traits>;

// A memory device context (DeleteDC).
struct memory_dc_traits {
  using type = HDC;
  static type invalid() noexcept { return nullptr; }
  // The last error is saved and put back so that deleting the DC during cleanup keeps the code of
  // the call that failed, for example when Build returns false.
  static void close(type h) noexcept {
    const DWORD saved = GetLastError();
    DeleteDC(h);
    SetLastError(saved);
  }
};
using unique_memory_dc = unique_handle<memory_dc_traits>;

// A captioned window with a system menu and a minimise box, but no sizing frame or maximise box.
// Build passes the same style to AdjustWindowRectEx so the client area comes out at the layout's
// size.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

COLORREF ToColorRef(const FormColor& color) { return RGB(color.red, color.green, color.blue); }

// FormBox holds a width and height, and RECT holds an exclusive right and bottom. For example,
// {10, 20, 100, 30} becomes {10, 20, 110, 50}.
RECT ToRect(const FormBox& box) { return {box.left, box.top, box.left + box.width, box.top + box.height}; }

HINSTANCE ProgramModule() { return GetModuleHandleA(nullptr); }

// The program's own icon, or the system's when the program file carries none.
HICON ProgramIcon(int size) {
  // LR_SHARED leaves the icon owned by the system, so nothing here destroys it.
  auto icon = static_cast<HICON>(
      LoadImageA(ProgramModule(), MAKEINTRESOURCEA(kUpgradeProgramIcon), IMAGE_ICON, size, size, LR_SHARED));
  if (icon == nullptr) icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  return icon;
}

// A font of the layout's points at the screen's resolution.
HFONT CreateLayoutFont(const FormFont& font) {
  // 96 is used when the screen DC cannot be had.
  int dpi = 96;
  if (HDC screen = GetDC(nullptr)) {
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  // Hundredths of a point, so 9.75 and 11.25 keep their fraction.
  const int hundredths = static_cast<int>(std::lround(font.points * 100));
  // The negative height asks for a character height in pixels, where 7200 is 72 points per inch
  // times 100. For example, 9.75 points at 96 dpi gives 975 * 96 / 7200 = 13, so the height is
  // -13.
  return CreateFontA(-MulDiv(hundredths, dpi, 7200), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     font.face.c_str());
}

class Win32UpgradeWindow final : public UpgradeWindow {
 public:
  // The layout is copied into layout_, so the caller's layout need not outlive the window.
  explicit Win32UpgradeWindow(const UpgradeWindowLayout& layout) : layout_(layout) {}
  ~Win32UpgradeWindow() override {
    // The window and its controls go first, while the fonts, brush and bitmaps they use still
    // exist.
    window_.reset();
    // The memory DC gives the background bitmap back before either is deleted.
    if (backgroundDc_ && originalBitmap_ != nullptr) SelectObject(backgroundDc_.get(), originalBitmap_);
  }
  // Copying is deleted because the window's user data holds this object's address.
  Win32UpgradeWindow(const Win32UpgradeWindow&) = delete;
  Win32UpgradeWindow& operator=(const Win32UpgradeWindow&) = delete;

  [[nodiscard]] bool Build();

  // Gives 0 once the window has been closed or destroyed.
  [[nodiscard]] std::intptr_t Handle() const override { return window_.get(); }

  [[nodiscard]] FormSize ScreenSize() const override {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }

  [[nodiscard]] FormSize WindowSize() const override {
    RECT outer{};
    // The outer size, frame and caption included; an empty size when there is no window or the
    // call fails.
    if (!window_ || !GetWindowRect(Window(), &outer)) return {};
    return {outer.right - outer.left, outer.bottom - outer.top};
  }

  void MoveTo(int32_t left, int32_t top) override {
    // Moves only: the size, z-order and activation stay as they are.
    if (window_) SetWindowPos(Window(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void PaintBackground(std::span<const FormFill> fills) override {
    // Fills go into the bitmap even without a window. RDW_ERASE makes WM_ERASEBKGND copy the new
    // bitmap, and RDW_ALLCHILDREN makes the labels redraw from it.
    for (const FormFill& fill : fills) FillBackground(fill.box, fill.color);
    if (window_) RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }

  void SetTitleText(const std::string& text) override { SetLabel(kUpgradeTitleId, text); }
  void SetVersionText(const std::string& text) override { SetLabel(kUpgradeVersionId, text); }

  void SetButton(const std::string& caption, bool enabled) override {
    HWND button = Control(kUpgradeButtonId);
    if (button == nullptr) return;
    SetWindowTextA(button, caption.c_str());
    EnableWindow(button, enabled ? TRUE : FALSE);
    // No erase is needed, because DrawButton fills the whole button.
    InvalidateRect(button, nullptr, FALSE);
  }

  void Hide() override {
    // Remembered so that Run does not show a window that the load handler hid.
    hidden_ = true;
    if (window_) ShowWindow(Window(), SW_HIDE);
  }

  // Run's loop stops as soon as window_ is empty.
  void Close() override { window_.reset(); }

  void Run(const UpgradeWindowEvents& events) override;

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // Null once the window is gone, so the setters do nothing after Close.
  [[nodiscard]] HWND Control(int id) const { return window_ ? GetDlgItem(Window(), id) : nullptr; }
  HWND CreateControl(const char* className, int id, DWORD style, const FormBox& box);
  void AddPicture(int id, int resource, const FormBox& box);
  void FillBackground(const FormBox& box, const FormColor& color);
  void SetLabel(int id, const std::string& text);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  [[nodiscard]] HWND Window() const { return reinterpret_cast<HWND>(window_.get()); }
  void Raise(const std::function<void()>& handler);
  void DrawLabel(const DRAWITEMSTRUCT& item);
  void DrawButton(const DRAWITEMSTRUCT& item);
  [[nodiscard]] bool SetPointer(HWND over);

  // Kept for the whole window's life: DrawLabel reads the label colours from it at each paint.
  UpgradeWindowLayout layout_;
  // The GDI objects outlive the window and its controls, which use them.
  unique_gdi background_;  // the persistent background bitmap
  unique_memory_dc backgroundDc_;
  HGDIOBJ originalBitmap_ = nullptr;  // the memory DC's own, put back before it is deleted
  unique_gdi titleFont_;
  unique_gdi versionFont_;
  unique_gdi buttonFace_;
  unique_gdi logoBitmap_;
  unique_gdi bannerBitmap_;
  // Destroyed by Close or the destructor; given up at WM_NCDESTROY when the user closes it.
  unique_window window_;
  // Set only while Run runs; messages handled outside Run raise no event.
  const UpgradeWindowEvents* events_ = nullptr;
  bool hidden_ = false;
};

bool RegisterUpgradeClass() {
  // The static runs the registration once per process, and its result, a failure too, is what
  // every later Build gets.
  static const bool registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Win32UpgradeWindow::Procedure;
    windowClass.hInstance = ProgramModule();
    windowClass.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kUpgradeWindowClass;
    // A class already registered still counts as success.
    return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

bool Win32UpgradeWindow::Build() {
  if (!RegisterUpgradeClass()) return false;
  const int width = layout_.client.width;
  const int height = layout_.client.height;

  // The background bitmap, compatible with the screen, first all in the window's colour.
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return false;
  // The bitmap is made compatible with the screen, not with the new memory DC, whose initial
  // bitmap is monochrome.
  background_.reset(CreateCompatibleBitmap(screen, width, height));
  backgroundDc_.reset(CreateCompatibleDC(screen));
  ReleaseDC(nullptr, screen);
  // On failure the object is destroyed by OpenUpgradeWindow, and its members free whatever was
  // made.
  if (!background_ || !backgroundDc_) return false;
  // The memory DC's own bitmap is kept so the destructor can select it back.
  originalBitmap_ = SelectObject(backgroundDc_.get(), background_.get());
  FillBackground({0, 0, width, height}, layout_.background);

  // A null font here leaves DrawLabel with the DC's current font.
  titleFont_.reset(CreateLayoutFont(layout_.title.font));
  versionFont_.reset(CreateLayoutFont(layout_.version.font));
  // If the brush fails, DrawButton falls back to the stock light grey brush.
  buttonFace_.reset(CreateSolidBrush(ToColorRef(layout_.buttonFace)));

  RECT outer{0, 0, width, height};
  // This grows the client rectangle to the outer size that this style needs; FALSE means there is
  // no menu bar.
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
  // Created through the class's procedure, which ties the handle to this object at WM_NCCREATE.
  if (CreateWindowExA(0, kUpgradeWindowClass, layout_.caption.c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, ProgramModule(),
                      this) == nullptr) {
    // Control creation later depends on window_, which WM_NCCREATE has already set by this point.
    return false;
  }

  AddPicture(kUpgradeLogoId, kUpgradeLogoBitmap, layout_.logo);
  AddPicture(kUpgradeBannerId, kUpgradeBannerBitmap, layout_.banner);
  // The icon is loaded at the box's size, with no system fallback, so a program file without the
  // icon leaves an empty control.
  if (HWND icon = CreateControl("STATIC", kUpgradeIconId, SS_ICON, layout_.icon)) {
    auto image = static_cast<HICON>(LoadImageA(ProgramModule(), MAKEINTRESOURCEA(kUpgradeProgramIcon), IMAGE_ICON,
                                               layout_.icon.width, layout_.icon.height, LR_SHARED));
    if (image != nullptr) SendMessageA(icon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(image));
  }
  // The labels draw themselves from the background, so a changed text never leaves the old one behind.
  HWND title = CreateControl("STATIC", kUpgradeTitleId, SS_OWNERDRAW | SS_NOPREFIX, layout_.title.box);
  HWND version = CreateControl("STATIC", kUpgradeVersionId, SS_OWNERDRAW | SS_NOPREFIX, layout_.version.box);
  HWND button = CreateControl("BUTTON", kUpgradeButtonId, WS_TABSTOP | BS_OWNERDRAW, layout_.button);
  // The pictures and the icon are optional; only the two labels and the button make Build fail.
  if (title == nullptr || version == nullptr || button == nullptr) return false;
  SendMessageA(title, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_.get()), FALSE);
  SendMessageA(version, WM_SETFONT, reinterpret_cast<WPARAM>(versionFont_.get()), FALSE);
  // DrawButton selects the same stock font itself, so this only sets what the control reports.
  SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  SetWindowTextA(button, layout_.buttonCaption.c_str());
  return true;
}

HWND Win32UpgradeWindow::CreateControl(const char* className, int id, DWORD style, const FormBox& box) {
  // For a child window, the id passed as the menu becomes the control id that GetDlgItem finds.
  return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, box.left, box.top, box.width, box.height,
                         Window(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ProgramModule(), nullptr);
}

// A picture of the program's resources; a program file without it gets an empty picture.
void Win32UpgradeWindow::AddPicture(int id, int resource, const FormBox& box) {
  // SS_NOTIFY: the picture takes the mouse (its hand pointer, the logo's click).
  HWND picture = CreateControl("STATIC", id, SS_BITMAP | SS_NOTIFY, box);
  if (picture == nullptr) return;
  // Any id other than the logo's uses the banner's member.
  unique_gdi& bitmap = id == kUpgradeLogoId ? logoBitmap_ : bannerBitmap_;
  // Without LR_SHARED the bitmap belongs to the member, which keeps it alive while the control
  // shows it; a size of 0 by 0 loads it at its own size.
  bitmap.reset(LoadImageA(ProgramModule(), MAKEINTRESOURCEA(resource), IMAGE_BITMAP, 0, 0, 0));
  if (bitmap) SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.get()));
}

void Win32UpgradeWindow::FillBackground(const FormBox& box, const FormColor& color) {
  // A brush is made per call and deleted when it goes out of scope.
  const unique_gdi brush(CreateSolidBrush(ToColorRef(color)));
  // Without the memory DC, before Build made it or after it failed, nothing is drawn.
  if (!brush || !backgroundDc_) return;
  const RECT area = ToRect(box);
  FillRect(backgroundDc_.get(), &area, static_cast<HBRUSH>(brush.get()));
}

void Win32UpgradeWindow::SetLabel(int id, const std::string& text) {
  HWND label = Control(id);
  if (label == nullptr) return;
  SetWindowTextA(label, text.c_str());
  // No erase, since DrawLabel paints the background under the text itself.
  InvalidateRect(label, nullptr, FALSE);
}

void Win32UpgradeWindow::Run(const UpgradeWindowEvents& events) {
  events_ = &events;
  // The guard clears events_ on every exit from Run, an exception from a handler included, so
  // events_ never outlives the caller's events.
  struct Forget {
    const UpgradeWindowEvents*& events;
    ~Forget() { events = nullptr; }
  } forget{events_};
  // Reset so that only a Hide during load keeps the window hidden.
  hidden_ = false;
  if (events.load) events.load();
  // The load handler may have closed the window.
  if (!window_) return;
  if (!hidden_) {
    ShowWindow(Window(), SW_SHOW);
    UpdateWindow(Window());
    if (HWND button = Control(kUpgradeButtonId); button != nullptr && IsWindowEnabled(button)) SetFocus(button);
  }
  // The window's end ends the loop; a quit of the thread's own ends it too, and stays
  // posted for the loops around this one.
  MSG message{};
  // When the user closes the window, WM_NCDESTROY empties window_, and that ends the loop.
  while (window_) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // GetMessageA gives 0 for WM_QUIT, whose wParam is the exit code that is posted again.
    if (got == 0) {
      Close();
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // -1 is a failure of GetMessageA itself.
    if (got < 0) {
      Close();
      break;
    }
    // This gives the button its keyboard handling, Tab and Enter among it. window_ is checked
    // again because GetMessageA dispatches sent messages, and one of them may have closed the
    // window.
    if (window_ && IsDialogMessageA(Window(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void Win32UpgradeWindow::Raise(const std::function<void()>& handler) {
  // A handler that is not set is skipped.
  if (handler) handler();
}

LRESULT CALLBACK Win32UpgradeWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    // lpCreateParams is the this that Build passed to CreateWindowExA. Messages that come before
    // WM_NCCREATE find no user data and go to DefWindowProcA.
    if (message == WM_NCCREATE) {
      auto* self = static_cast<Win32UpgradeWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      // window_ owns the handle from here, before CreateWindowExA returns; Build never stores its
      // result.
      self->window_.reset(reinterpret_cast<WindowHandle>(hwnd));
    }
    auto* self = reinterpret_cast<Win32UpgradeWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    // The last message of any destruction. Clearing the user data and releasing window_ without
    // destroying again leaves the object with no handle to a dead window.
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      (void)self->window_.release();
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return self->Handle(hwnd, message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind through the system's code that called us.
    return 0;
  }
}

LRESULT Win32UpgradeWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hwnd, &client);
      // Copies the client area from the bitmap; returning 1 keeps the system from erasing over it.
      BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, client.right, client.bottom, backgroundDc_.get(), 0, 0, SRCCOPY);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      if (HDC dc = BeginPaint(hwnd, &paint)) {
        const RECT& area = paint.rcPaint;
        // Only the part that needs painting is copied.
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, backgroundDc_.get(), area.left,
               area.top, SRCCOPY);
        EndPaint(hwnd, &paint);
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // The pictures leave the background as it is around and under what they draw.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      // This covers every static child, the icon included.
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_BUTTON) {
        DrawButton(item);
      } else if (item.CtlType == ODT_STATIC) {
        DrawLabel(item);
      }
      // TRUE is returned whichever control type it was.
      return TRUE;
    }
    case WM_SETCURSOR:
      // wParam is the window under the pointer. When SetPointer declines, DefWindowProcA applies
      // the class cursor.
      if (SetPointer(reinterpret_cast<HWND>(wParam))) return TRUE;
      break;
    case WM_COMMAND:
      // BN_CLICKED comes from the button, and STN_CLICKED from the logo through its SS_NOTIFY. The
      // banner's clicks are passed to DefWindowProcA.
      if (LOWORD(wParam) == kUpgradeButtonId && HIWORD(wParam) == BN_CLICKED) {
        if (events_ != nullptr) Raise(events_->buttonClick);
        return 0;
      }
      if (LOWORD(wParam) == kUpgradeLogoId && HIWORD(wParam) == STN_CLICKED) {
        if (events_ != nullptr) Raise(events_->logoClick);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The hand over the logo and the banner; while the program shows its busy pointer (the
// class's), that pointer everywhere in the window.
bool Win32UpgradeWindow::SetPointer(HWND over) {
  HCURSOR classCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(Window(), GCLP_HCURSOR));
  HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
  // Shared system cursors come back as the same handle each time, so this equality means the class
  // cursor is set to the wait cursor.
  if (classCursor == wait) {
    SetCursor(wait);
    return true;
  }
  if (over != nullptr && (over == Control(kUpgradeLogoId) || over == Control(kUpgradeBannerId))) {
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
    return true;
  }
  return false;
}

void Win32UpgradeWindow::DrawLabel(const DRAWITEMSTRUCT& item) {
  // Any id other than the title's draws with the version's layout.
  const FormLabel& label = item.CtlID == kUpgradeTitleId ? layout_.title : layout_.version;
  RECT area = item.rcItem;
  // What lies under the label, from the background at the label's place in the window.
  POINT origin{0, 0};
  // Maps the label's origin into the window's client coordinates. For example, a label at (20, 40)
  // copies from (20, 40) of the bitmap onto its own (0, 0).
  MapWindowPoints(item.hwndItem, Window(), &origin, 1);
  BitBlt(item.hDC, area.left, area.top, area.right - area.left, area.bottom - area.top, backgroundDc_.get(),
         origin.x + area.left, origin.y + area.top, SRCCOPY);
  char text[512] = {};
  // Texts longer than 511 characters are cut.
  const int length = GetWindowTextA(item.hwndItem, text, sizeof text);
  const HGDIOBJ font = item.CtlID == kUpgradeTitleId ? titleFont_.get() : versionFont_.get();
  // The font that was selected before is recorded only when a font is selected, and is put back at
  // the end.
  const HGDIOBJ previous = font != nullptr ? SelectObject(item.hDC, font) : nullptr;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, ToColorRef(label.color));
  // The text wraps at word breaks within the label's box, centred on each line.
  DrawTextA(item.hDC, text, length, &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  if (previous != nullptr) SelectObject(item.hDC, previous);
}

void Win32UpgradeWindow::DrawButton(const DRAWITEMSTRUCT& item) {
  RECT area = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &area, static_cast<HBRUSH>(buttonFace_ ? buttonFace_.get() : GetStockObject(LTGRAY_BRUSH)));
  // BF_ADJUST shrinks area to inside the edge, so the focus rectangle is drawn within it.
  DrawEdge(item.hDC, &area, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  char text[256] = {};
  const int length = GetWindowTextA(item.hwndItem, text, sizeof text);
  RECT textArea = area;
  // A pressed button moves its caption 1 pixel right and down.
  if (pressed) OffsetRect(&textArea, 1, 1);
  const HGDIOBJ previous = SelectObject(item.hDC, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(item.hDC, TRANSPARENT);
  if ((item.itemState & ODS_DISABLED) != 0) {
    // Etched grey, as the system draws a disabled caption.
    RECT light = textArea;
    // The highlight copy lies 1 pixel right and down from the grey text that is drawn over it.
    OffsetRect(&light, 1, 1);
    SetTextColor(item.hDC, GetSysColor(COLOR_3DHILIGHT));
    DrawTextA(item.hDC, text, length, &light, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(item.hDC, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  }
  DrawTextA(item.hDC, text, length, &textArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if ((item.itemState & ODS_FOCUS) != 0) {
    // This is 2 pixels further in than the area already inside the edge.
    InflateRect(&area, -2, -2);
    DrawFocusRect(item.hDC, &area);
  }
  if (previous != nullptr) SelectObject(item.hDC, previous);
}

}  // namespace

std::unique_ptr<UpgradeWindow> OpenUpgradeWindow(const UpgradeWindowLayout& layout) {
  auto window = std::make_unique<Win32UpgradeWindow>(layout);
  // A null result means Build failed; the object, its window and its GDI objects are destroyed
  // here.
  if (!window->Build()) return nullptr;
  return window;
}

}  // namespace vlm::platform
