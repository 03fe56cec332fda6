#pragma once
// The lock screen of the logon program: a surface that covers the desktop and asks the
// person in front of it for a form of two fields.
//
// Windows: a topmost pop-up window over the whole virtual screen (every monitor), dark,
// with the form's dialog in the middle of the primary monitor as its child controls; it
// refuses to be closed, minimised or moved (WM_CLOSE, Alt+F4, the system menu) and puts
// itself back in front when another program comes forward. Enter presses the button,
// Tab moves between the fields.
// POSIX with a display: an override-redirect window over the whole X screen that grabs
// the keyboard and the pointer while it is up (when another client holds a grab, it
// tries for about a second, then stays up without it and says so on standard error).
// Tab, Up and Down move between the fields; Return in the first field moves to the
// second, in the second submits.
// Everywhere: Ctrl+U empties the field, and no other Ctrl or Alt chord types anything;
// the terminal form ignores Ctrl-C, Ctrl-\ and Ctrl-Z (a lock is not left that way).
// POSIX without a display: the terminal (standard error shows the form; the fields are
// read from standard input, a secret one without echo; from a pipe, plain lines).
//
// Everything is ANSI text (Windows-1252 for the Italian texts). The second field of a
// form is always secret: it is never echoed, and it is cleared from the surface as soon
// as the form is submitted.
//
// Automated tests find the surface by these names: on Windows the top window's class
// is kLockWindowClass and the child controls have the IDs below (set a field with
// WM_SETTEXT, press the button with BM_CLICK); on the X server the window's WM_CLASS
// and WM_NAME are kLockWindowClass.
#include <memory>
#include <string>

namespace vlm::platform {

inline constexpr char kLockWindowClass[] = "VelmoranLock";
inline constexpr int kLockFirstFieldId = 101;   // EDIT
inline constexpr int kLockSecondFieldId = 102;  // EDIT, ES_PASSWORD
inline constexpr int kLockButtonId = 1;         // BUTTON, IDOK, the default button
inline constexpr int kLockTitleId = 103;        // STATIC
inline constexpr int kLockMessageId = 104;      // STATIC

struct LockForm {
  std::string title;        // e.g. "Velmoran - Accesso"
  std::string message;      // a line above the fields (a refusal, a hint); may be empty
  std::string firstLabel;   // e.g. "Utente:"
  std::string secondLabel;  // e.g. "Password:"
  std::string button;       // e.g. "Accedi"
  bool firstIsSecret = false;  // true when both fields are passwords (a new password typed twice)
  std::string firstValue;      // shown in the first field when the form opens (not for secrets)
  bool messageIsError = false;  // a refusal: shown in red, and gone while the next attempt is checked
};

struct LockAnswer {
  std::string first;
  std::string second;
};

class LockScreen {
 public:
  virtual ~LockScreen() = default;
  // Shows the form and runs the thread's messages and timers until the person submits
  // it. False when the surface is gone (the terminal's input ended, the display closed,
  // the session ends: on Windows a WM_QUIT, which is posted again for the caller's loop).
  [[nodiscard]] virtual bool Ask(const LockForm& form, LockAnswer& answer) = 0;
  // Shows a message with no fields (e.g. "wait 8 seconds") while the program works or
  // waits; the next Ask replaces it.
  virtual void Show(const std::string& title, const std::string& message) = 0;
};

// The lock screen of this session (see above); nothing when none can be made.
[[nodiscard]] std::unique_ptr<LockScreen> OpenLockScreen();

}  // namespace vlm::platform
