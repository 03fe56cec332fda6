#pragma once
// The lock screen of the logon program: a surface that covers the desktop and asks the
// person in front of it for a form of two fields.
//
// Windows: a topmost window over the whole virtual screen (every monitor) with the
// form's dialog as its child; it cannot be closed, minimised or moved from its own
// windows. POSIX with a display: an override-redirect window over the whole X screen that
// grabs the keyboard and the pointer while it is up. POSIX without a display: the
// terminal (the second field read without echo).
//
// Everything is ANSI text (Windows-1252 for the Italian texts). The second field of a
// form is always secret: it is never echoed, and it is cleared from the surface as soon
// as the form is submitted.
#include <memory>
#include <string>

namespace vlm::platform {

struct LockForm {
  std::string title;        // e.g. "Velmoran - Accesso"
  std::string message;      // a line above the fields (a refusal, a hint); may be empty
  std::string firstLabel;   // e.g. "Utente:"
  std::string secondLabel;  // e.g. "Password:"
  std::string button;       // e.g. "Accedi"
  bool firstIsSecret = false;  // true when both fields are passwords (a new password typed twice)
  std::string firstValue;      // shown in the first field when the form opens (not for secrets)
};

struct LockAnswer {
  std::string first;
  std::string second;
};

class LockScreen {
 public:
  virtual ~LockScreen() = default;
  // Shows the form and runs the thread's messages until the person submits it. False when
  // the surface is gone (the terminal's input ended, the display closed, the session ends).
  [[nodiscard]] virtual bool Ask(const LockForm& form, LockAnswer& answer) = 0;
  // Shows a message with no fields (e.g. "wait 8 seconds") while the program works or
  // waits; the next Ask replaces it.
  virtual void Show(const std::string& title, const std::string& message) = 0;
};

// The lock screen of this session (see above); nothing when none can be made.
[[nodiscard]] std::unique_ptr<LockScreen> OpenLockScreen();

}  // namespace vlm::platform
