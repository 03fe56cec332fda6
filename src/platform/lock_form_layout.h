#pragma once
// Where the lock's dialog puts its parts, from the sizes of its texts: the same rules in
// every backend. A backend measures with the font it draws with (through TextMeasure);
// the layout sizes the labels, fields and button from those widths and wraps the message
// to the panel, so that no text is cut whatever the font and the screen's DPI.
#include <string>
#include <vector>

#include "platform/lock_screen.h"

namespace vlm::platform {

enum class LockTextStyle { Title, Body };

// The backend's font, as the layout sees it: widths of texts and the height of a line.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  [[nodiscard]] virtual int Width(LockTextStyle style, const std::string& text) const = 0;
  [[nodiscard]] virtual int LineHeight(LockTextStyle style) const = 0;
};

struct LockRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  [[nodiscard]] int Right() const { return x + width; }
  [[nodiscard]] int Bottom() const { return y + height; }
  [[nodiscard]] bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// What the dialog shows: the title and the message, and while a form is asked its labels
// and button (form is null while the lock only shows a message).
struct LockContent {
  std::string title;
  std::string message;
  bool messageIsError = false;
  const LockForm* form = nullptr;
};

struct LockFormLayout {
  LockRect panel;
  LockRect title;
  LockRect message;                        // every line of the message
  std::vector<std::string> messageLines;   // the message wrapped to message.width
  int lineHeight = 0;                      // of the body font: the message's line pitch
  int padding = 0;                         // between the panel's edge and its contents
  bool fields = false;                     // the rectangles below are set
  LockRect firstLabel, firstField, secondLabel, secondField, button;
};

// The dialog laid out in the middle of `area` (the screen, or the primary monitor).
[[nodiscard]] LockFormLayout LayOutLockForm(const LockContent& content, const TextMeasure& measure,
                                            const LockRect& area);

// Lines of at most `width` pixels, broken at blanks; a word longer than a line is split.
[[nodiscard]] std::vector<std::string> WrapText(const std::string& text, int width, const TextMeasure& measure,
                                                LockTextStyle style);

}  // namespace vlm::platform
