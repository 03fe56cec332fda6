/*
 * Shows a topmost, captionless window across the whole virtual screen, with a panel holding a
 * title, a message, two labelled fields and a button, and keeps it in front. Build registers the
 * class once, makes the brushes and fonts, and creates the child controls. It then stores this in
 * GWLP_USERDATA so Procedure can route messages to Handle, and starts a one-second timer. SetTexts
 * lays the panel out on the primary monitor and shows or hides the form controls. PrepareForm
 * fills in a form and clears submitted_, which a click on the visible button sets. The timer, a
 * loss of activation and kTakeBackFront each bring the window back to the top and the foreground.
 */
#include "platform/win32/lock_screen_window.h"

namespace vlm::platform::win32 {
namespace {

// Timer id and period: each second, WM_TIMER raises the window again and reactivates it if it lost
// the foreground.
constexpr UINT_PTR kFrontTimer = 1;
constexpr UINT kFrontIntervalMs = 1000;
// Posted when the program loses the activation, so the lock takes it back once the
// switch is over.
constexpr UINT kTakeBackFront = WM_APP + 1;
constexpr int kFirstLabelId = 105;
constexpr int kSecondLabelId = 106;
constexpr int kMaxFieldLength = 127;  // as on the X server's lock window

constexpr COLORREF kBackground = RGB(0x14, 0x1C, 0x26);
constexpr COLORREF kPanel = RGB(0xE8, 0xE8, 0xE8);
constexpr COLORREF kTitle = RGB(0x20, 0x58, 0xB0);
constexpr COLORREF kText = RGB(0x18, 0x18, 0x18);
constexpr COLORREF kError = RGB(0xC0, 0x10, 0x10);

// These controls are shown only while a form is up; SetTexts hides them when it has no form. The
// title and message are not listed, so they stay visible.
constexpr int kFormControls[] = {kFirstLabelId, kLockFirstFieldId, kSecondLabelId, kLockSecondFieldId, kLockButtonId};

bool RegisterLockClass() {
  // The static initialiser runs once per process, so registration is attempted at most once. A
  // class that already exists also counts as success.
  static const bool registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = LockWindow::Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kLockWindowClass;
    return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

// Decides what a key message in a field does. WM_KEYDOWN with Ctrl but not Alt is dropped, except
// Ctrl+U, which clears the field. So Ctrl+V gives Drop, while Ctrl+Alt+V and a plain V give Pass.
LockKeyAction LockKeyActionOf(UINT message, WPARAM key, bool control, bool alt) {
  switch (message) {
    case WM_KEYDOWN:
      if (!control || alt) return LockKeyAction::Pass;
      return key == 'U' ? LockKeyAction::ClearField : LockKeyAction::Drop;
    case WM_CHAR:
      // Backspace, Tab and Enter work the form; other control characters type nothing.
      return key < 0x20 && key != '\b' && key != '\t' && key != '\r' ? LockKeyAction::Drop : LockKeyAction::Pass;
    case WM_SYSCHAR:
      return LockKeyAction::Drop;  // Alt+letter: the panel has no mnemonics to reach
    default:
      return LockKeyAction::Pass;
  }
}

// Restoring the last error keeps destruction of the window from overwriting a code the caller has
// yet to read.
void lock_window_traits::close(type h) noexcept {
  const DWORD saved = GetLastError();
  ::DestroyWindow(h);
  SetLastError(saved);
}

void gdi_object_traits::close(type h) noexcept {
  const DWORD saved = GetLastError();
  DeleteObject(h);
  SetLastError(saved);
}

std::unique_ptr<LockWindow> LockWindow::Create() {
  std::unique_ptr<LockWindow> lock(new LockWindow());
  // A window whose Build fails is freed here, so callers get either a fully built lock or null.
  if (!lock->Build()) return nullptr;
  return lock;
}

LockWindow::~LockWindow() {
  // The back pointer is cleared before window_'s own destructor destroys the window. Messages sent
  // during that destruction then get default handling instead of reaching an object being torn
  // down.
  if (window_) SetWindowLongPtrA(window_.get(), GWLP_USERDATA, 0);
}

bool LockWindow::Build() {
  if (!RegisterLockClass()) return false;
  background_.reset(CreateSolidBrush(kBackground));
  panel_.reset(CreateSolidBrush(kPanel));
  if (!background_ || !panel_ || !fonts_.Open()) return false;
  // The virtual screen covers all monitors. Its left and top are negative when a monitor lies left
  // of or above the primary.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // No caption, no system menu: nothing to close, minimise or move it with.
  HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kLockWindowClass, "Velmoran",
                              WS_POPUP | WS_CLIPCHILDREN, left, top, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (hwnd == nullptr) return false;
  window_.reset(hwnd);
  // From here on, Procedure passes messages to Handle. Messages sent during CreateWindowExA found
  // user data 0 and went to DefWindowProcA.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  HGDIOBJ body = fonts_.Font(LockTextStyle::Body);
  CreateControl("STATIC", kLockTitleId, SS_LEFT | SS_NOPREFIX, fonts_.Font(LockTextStyle::Title));
  CreateControl("STATIC", kLockMessageId, SS_LEFT | SS_NOPREFIX, body);
  CreateControl("STATIC", kFirstLabelId, SS_LEFT | SS_NOPREFIX, body);
  CreateControl("EDIT", kLockFirstFieldId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, body);
  CreateControl("STATIC", kSecondLabelId, SS_LEFT | SS_NOPREFIX, body);
  CreateControl("EDIT", kLockSecondFieldId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, body);
  CreateControl("BUTTON", kLockButtonId, WS_TABSTOP | BS_DEFPUSHBUTTON, body);
  // Only the two fields and the button are checked, so a missing label, title or message does not
  // stop Build. Each field is capped at kMaxFieldLength characters.
  for (const int id : {kLockFirstFieldId, kLockSecondFieldId}) {
    if (Control(id) == nullptr) return false;
    SendMessageA(Control(id), EM_LIMITTEXT, kMaxFieldLength, 0);
  }
  if (Control(kLockButtonId) == nullptr) return false;
  switchKeys_ = std::make_unique<SwitchKeysHook>();
  // Without its timer the lock would not come back to the front: no lock at all.
  if (SetTimer(hwnd, kFrontTimer, kFrontIntervalMs, nullptr) == 0) return false;
  // A layout with no form hides the form controls before the window is first shown.
  SetTexts("", "", false, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  KeepInFront();
  UpdateWindow(hwnd);
  return true;
}

void LockWindow::CreateControl(const char* className, int id, DWORD style, HGDIOBJ font) {
  HWND control = CreateWindowExA(0, className, "", WS_CHILD | style, 0, 0, 0, 0, window_.get(),
                                 reinterpret_cast<HMENU>(INT_PTR{id}), GetModuleHandleA(nullptr), nullptr);
  if (control != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void LockWindow::Place(int id, const LockRect& box) {
  MoveWindow(Control(id), box.x, box.y, box.width, box.height, FALSE);
}

void LockWindow::SetTexts(const std::string& title, const std::string& message, bool messageIsError,
                          const LockForm* form) {
  // The primary monitor starts at (0, 0) of the screen; the window's client area at the
  // virtual screen's corner.
  const LockRect primary{-GetSystemMetrics(SM_XVIRTUALSCREEN), -GetSystemMetrics(SM_YVIRTUALSCREEN),
                         GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  layout_ = LayOutLockForm({title, message, messageIsError, form}, fonts_, primary);
  // Kept for WM_CTLCOLORSTATIC, which picks the message colour from it on each repaint.
  messageIsError_ = messageIsError;
  Place(kLockTitleId, layout_.title);
  Place(kLockMessageId, layout_.message);
  SetWindowTextA(Control(kLockTitleId), title.c_str());
  SetWindowTextA(Control(kLockMessageId), message.c_str());
  for (const int id : {kLockTitleId, kLockMessageId}) ShowWindow(Control(id), SW_SHOW);
  if (form != nullptr) {
    Place(kFirstLabelId, layout_.firstLabel);
    Place(kLockFirstFieldId, layout_.firstField);
    Place(kSecondLabelId, layout_.secondLabel);
    Place(kLockSecondFieldId, layout_.secondField);
    Place(kLockButtonId, layout_.button);
  }
  for (const int id : kFormControls) ShowWindow(Control(id), form != nullptr ? SW_SHOW : SW_HIDE);
  // The panel changes size with its texts: the whole surface is repainted, the old
  // panel and texts must not show through.
  InvalidateRect(window_.get(), nullptr, TRUE);
  UpdateWindow(window_.get());
}

void LockWindow::PrepareForm(const LockForm& form) {
  SetWindowTextA(Control(kFirstLabelId), form.firstLabel.c_str());
  SetWindowTextA(Control(kSecondLabelId), form.secondLabel.c_str());
  SetWindowTextA(Control(kLockButtonId), form.button.c_str());
  HWND first = Control(kLockFirstFieldId);
  // A secret first field shows '*' and starts empty; otherwise it shows firstValue in plain text.
  // The second field is always masked and emptied.
  SendMessageA(first, EM_SETPASSWORDCHAR, form.firstIsSecret ? '*' : 0, 0);
  SetWindowTextA(first, form.firstIsSecret ? "" : form.firstValue.c_str());
  SendMessageA(Control(kLockSecondFieldId), EM_SETPASSWORDCHAR, '*', 0);
  SetWindowTextA(Control(kLockSecondFieldId), "");
  // Cleared before the new form is shown, so a submission made for an earlier form does not carry
  // over to this one.
  submitted_ = false;
  SetTexts(form.title, form.message, form.messageIsError, &form);
}

void LockWindow::Activate() {
  // A menu of this program open when the lock comes would keep the keyboard.
  EndMenu();
  KeepInFront();
  SetForegroundWindow(window_.get());
  HWND first = Control(kLockFirstFieldId);
  // Focus goes to the first field when it is visible and empty, and to the second otherwise. A
  // prefilled first field, for example, puts the caret in the second.
  SetFocus(IsWindowVisible(first) && GetWindowTextLengthA(first) == 0 ? first : Control(kLockSecondFieldId));
}

void LockWindow::TakeBackFront() {
  HWND focus = GetFocus();
  // Returning early while this window is foreground and one of its controls has focus keeps the
  // timer from moving the caret out of the field being typed in every second.
  if (GetForegroundWindow() == window_.get() && focus != nullptr && IsChild(window_.get(), focus)) return;
  Activate();
}

void LockWindow::KeepInFront() {
  // Reasserts the topmost position without moving, resizing or activating the window.
  SetWindowPos(window_.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CALLBACK LockWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* lock = reinterpret_cast<LockWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (lock == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  return lock->Handle(message, wParam, lParam);
}

LRESULT LockWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = window_.get();
  switch (message) {
    case WM_CLOSE:
      return 0;  // nobody closes the lock but the program
    case WM_SYSCOMMAND:
      // The low four bits of wParam are used by the system, so they are masked off before
      // comparing.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_RESTORE:
        case SC_MOVE:
        case SC_SIZE:
        // These commands, including starting the screen saver, are swallowed by returning 0
        // instead of reaching DefWindowProcA.
        case SC_SCREENSAVE:
          return 0;
        default:
          break;
      }
      break;
    case DM_GETDEFID:
      // Enter in a field presses the form's button.
      return MAKELRESULT(kLockButtonId, DC_HASDEFID);
    case WM_COMMAND:
      if (LOWORD(wParam) == kLockButtonId && HIWORD(wParam) == BN_CLICKED &&
          IsWindowVisible(Control(kLockButtonId))) {
        submitted_ = true;
      }
      return 0;
    case WM_ACTIVATEAPP:
      // A wParam of FALSE means the program is losing activation. The window is raised at once,
      // but reclaiming focus waits for the posted kTakeBackFront.
      if (wParam == FALSE) {
        KeepInFront();
        PostMessageA(hwnd, kTakeBackFront, 0, 0);
      }
      break;
    case kTakeBackFront:
      TakeBackFront();
      return 0;
    case WM_TIMER:
      if (wParam == kFrontTimer) {
        KeepInFront();
        TakeBackFront();
        return 0;
      }
      break;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      // Fills the whole client area, then the panel box from the last SetTexts on top of it.
      // Returning 1 reports the background as erased.
      FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(background_.get()));
      const RECT panel{layout_.panel.x, layout_.panel.y, layout_.panel.Right(), layout_.panel.Bottom()};
      FillRect(reinterpret_cast<HDC>(wParam), &panel, static_cast<HBRUSH>(panel_.get()));
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      // Static controls are drawn on the panel colour. The title gets its own ink, and the message
      // gets the error ink only when messageIsError_ is set.
      SetBkColor(dc, kPanel);
      const auto control = reinterpret_cast<HWND>(lParam);
      COLORREF ink = kText;
      if (control == Control(kLockTitleId)) ink = kTitle;
      if (control == Control(kLockMessageId) && messageIsError_) ink = kError;
      SetTextColor(dc, ink);
      // Returning panel_'s brush makes the system fill each static control's background with the
      // panel colour.
      return reinterpret_cast<LRESULT>(panel_.get());
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace vlm::platform::win32
