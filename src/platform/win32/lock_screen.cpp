// The lock screen on Windows: the lock window (lock_screen_window.h) and Ask's modal
// message loop, which lets the program's other windows and timers run meanwhile.
#include "platform/lock_screen.h"

#include <string>

#include "platform/win32/lock_screen_window.h"

namespace vlm::platform {
namespace {

// A field's text; the buffer it passed through is wiped.
std::string FieldText(HWND field) {
  std::string buffer(static_cast<std::size_t>(GetWindowTextLengthA(field)) + 1, '\0');
  const int count = GetWindowTextA(field, buffer.data(), static_cast<int>(buffer.size()));
  std::string text(buffer.data(), static_cast<std::size_t>(count > 0 ? count : 0));
  SecureZeroMemory(buffer.data(), buffer.size());
  return text;
}

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// False when a key message of a field is taken here (a chord that must type nothing, or
// Ctrl+U, which empties the field).
bool Typed(const MSG& msg) {
  switch (win32::LockKeyActionOf(msg.message, msg.wParam, KeyDown(VK_CONTROL), KeyDown(VK_MENU))) {
    case win32::LockKeyAction::Pass:
      return true;
    case win32::LockKeyAction::ClearField: {
      char className[8] = {};
      if (GetClassNameA(msg.hwnd, className, sizeof className) > 0 && lstrcmpiA(className, "Edit") == 0) {
        SetWindowTextA(msg.hwnd, "");
      }
      return false;
    }
    case win32::LockKeyAction::Drop:
      return false;
  }
  return true;
}

class Win32LockScreen final : public LockScreen {
 public:
  explicit Win32LockScreen(std::unique_ptr<win32::LockWindow> window) : window_(std::move(window)) {}

  bool Ask(const LockForm& form, LockAnswer& answer) override {
    HWND lock = window_->Handle();
    window_->PrepareForm(form);
    window_->Activate();
    while (!window_->TakeSubmitted()) {
      MSG msg{};
      const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0) {
        // The session or the program ends: the caller's own loop must see it too.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        ClearFields();
        return false;
      }
      if (got == -1 || !IsWindow(lock)) return false;
      // Alt+F4 would ask the lock to close: it never reaches the window.
      if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) continue;
      if (IsChild(lock, msg.hwnd) && !Typed(msg)) continue;
      if (!IsDialogMessageA(lock, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    answer.first = FieldText(window_->Control(kLockFirstFieldId));
    answer.second = FieldText(window_->Control(kLockSecondFieldId));
    ClearFields();
    // The fields leave the screen with the submission, and so does a refusal: it was
    // about the attempt before this one.
    window_->SetTexts(form.title, form.messageIsError ? std::string() : form.message, false, nullptr);
    return true;
  }

  void Show(const std::string& title, const std::string& message) override {
    ClearFields();
    window_->SetTexts(title, message, false, nullptr);
  }

 private:
  void ClearFields() {
    SetWindowTextA(window_->Control(kLockFirstFieldId), "");
    SetWindowTextA(window_->Control(kLockSecondFieldId), "");
  }

  std::unique_ptr<win32::LockWindow> window_;
};

}  // namespace

std::unique_ptr<LockScreen> OpenLockScreen() {
  std::unique_ptr<win32::LockWindow> window = win32::LockWindow::Create();
  if (!window) return nullptr;
  return std::make_unique<Win32LockScreen>(std::move(window));
}

}  // namespace vlm::platform
