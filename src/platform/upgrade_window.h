#pragma once
// The upgrade program's one window.
//
// Windows: a fixed-size window of the given client area, caption and program icon, with
// a persistent (auto-redraw) background bitmap the program paints once, two transparent
// centred labels, a push button with its own face colour and three pictures taken from
// the program's resources. The logo and the banner show a hand pointer; a click on the
// logo raises the logo event.
// POSIX: a terminal form of the same window: the two label texts on standard error
// (UTF-8), then a confirmation question in place of the button, answered from standard
// input; the answer "s"/"si"/"y"/"yes" (any case) presses the button, anything else or
// the end of input closes the form. When the button leaves the window open, the form
// says so and waits for Return (or the end of input) before it closes.
//
// Everything is ANSI text (Windows-1252). Tests on Windows find the window by its class
// kUpgradeWindowClass and the controls by the IDs below (WM_GETTEXT on the labels and the
// button, BM_CLICK on the button, STN_CLICKED from the logo).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace vlm::platform {

inline constexpr char kUpgradeWindowClass[] = "VelmoranUpgrade";
inline constexpr int kUpgradeTitleId = 201;    // STATIC, lblTitle
inline constexpr int kUpgradeVersionId = 202;  // STATIC, lblVer
inline constexpr int kUpgradeButtonId = 203;   // BUTTON, cmdUpd
inline constexpr int kUpgradeLogoId = 211;     // STATIC picture, Image1
inline constexpr int kUpgradeBannerId = 212;   // STATIC picture, Image2
inline constexpr int kUpgradeIconId = 213;     // STATIC picture, Image3

// Resource numbers of the pictures in the program file (Windows).
inline constexpr int kUpgradeProgramIcon = 1;      // ICON: the window's and Image3's icon
inline constexpr int kUpgradeLogoBitmap = 301;     // BITMAP 100 x 82
inline constexpr int kUpgradeBannerBitmap = 302;   // BITMAP 199 x 20

struct FormColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// Left, top, width, height in client pixels.
struct FormBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct FormSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct FormFont {
  std::string face;
  double points = 0;
  bool bold = false;
};

// A transparent label whose text is centred in its box.
struct FormLabel {
  FormBox box;
  FormFont font;
  FormColor color;
};

// One filled box of the background.
struct FormFill {
  FormBox box;
  FormColor color;
};

struct UpgradeWindowLayout {
  std::string caption;
  FormSize client;
  FormColor background;  // the window's own colour, under the painted background
  FormBox logo;          // Image1
  FormBox banner;        // Image2
  FormBox icon;          // Image3
  FormLabel title;       // lblTitle
  FormLabel version;     // lblVer
  FormBox button;        // cmdUpd
  FormColor buttonFace;
  std::string buttonCaption;
  // The terminal form's texts (POSIX).
  std::string confirmQuestion;  // asked in place of the button
  std::string closePrompt;      // shown when the form stays open after the button
};

struct UpgradeWindowEvents {
  std::function<void()> load;         // before the window is first shown
  std::function<void()> buttonClick;  // cmdUpd
  std::function<void()> logoClick;    // Image1
};

class UpgradeWindow {
 public:
  virtual ~UpgradeWindow() = default;
  // The window's handle, for the busy pointer and as owner (0 on the terminal).
  [[nodiscard]] virtual std::intptr_t Handle() const = 0;
  // The primary screen and the window's outer size, in pixels (zeros on the terminal).
  [[nodiscard]] virtual FormSize ScreenSize() const = 0;
  [[nodiscard]] virtual FormSize WindowSize() const = 0;
  // Puts the window's outer top-left corner at this screen position.
  virtual void MoveTo(int32_t left, int32_t top) = 0;
  // Fills the boxes into the persistent background, in order; the window repaints from it.
  virtual void PaintBackground(std::span<const FormFill> fills) = 0;
  virtual void SetTitleText(const std::string& text) = 0;
  virtual void SetVersionText(const std::string& text) = 0;
  virtual void SetButton(const std::string& caption, bool enabled) = 0;
  virtual void Hide() = 0;
  // Closes the window: Run returns once the current event handler has returned.
  virtual void Close() = 0;
  // Raises `load`, shows the window unless the load hid or closed it, and runs the
  // thread's messages until the window is closed (by Close or by the user). Exceptions
  // of the handlers do not pass through the window procedure: the handlers must not raise.
  virtual void Run(const UpgradeWindowEvents& events) = 0;
};

// The window of this platform (see above); nullptr when it cannot be made.
[[nodiscard]] std::unique_ptr<UpgradeWindow> OpenUpgradeWindow(const UpgradeWindowLayout& layout);

}  // namespace vlm::platform
