#pragma once
// What the X server's lock window shows: a dark screen with a dialog in its middle (the
// title, the message, and, while a form is asked, the two fields with a focus marker
// and the button), drawn with core Xlib and a fixed font.
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/lock_screen.h"
#include "platform/posix/lock_form_editor.h"

namespace vlm::platform::posix {

struct LockScreenContent {
  std::string title;
  std::string message;
  const LockForm* form = nullptr;            // labels and button, while a form is asked
  const LockFormEditor* editor = nullptr;    // the fields, while a form is asked
};

enum class FormPart { Nothing, FirstField, SecondField, Button };

class LockDrawing {
 public:
  LockDrawing(Display* display, Window window);
  LockDrawing(const LockDrawing&) = delete;
  LockDrawing& operator=(const LockDrawing&) = delete;

  void Draw(const LockScreenContent& content);
  // The part of the last drawn form at a point of the window.
  [[nodiscard]] FormPart HitTest(int x, int y) const;
  // Frees the server's resources (while the connection still works).
  void Release();

 private:
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    [[nodiscard]] bool Contains(int px, int py) const {
      return px >= x && px < x + width && py >= y && py < y + height;
    }
  };

  unsigned long Colour(unsigned short red, unsigned short green, unsigned short blue, unsigned long fallback);
  [[nodiscard]] int TextWidth(const std::string& text) const;
  void Text(int x, int y, const std::string& text, unsigned long colour);
  void Field(const Box& box, const std::string& label, const std::string& shown, bool focused);
  [[nodiscard]] std::vector<std::string> Wrap(const std::string& text, int width) const;

  Display* display_;
  Window window_;
  GC gc_;
  XFontStruct* font_;
  int lineHeight_;
  unsigned long background_, panel_, text_, fieldBackground_, accent_;
  Box first_, second_, button_;
  bool formShown_ = false;
};

}  // namespace vlm::platform::posix
