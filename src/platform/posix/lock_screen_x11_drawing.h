#pragma once
// What the X server's lock window shows: a dark screen with a dialog in its middle (the
// title, the message, and, while a form is asked, the two fields with a focus marker
// and the button), laid out from the texts' sizes (platform/lock_form_layout.h) and
// drawn with Xft's scalable fonts; a refusal shows in red.
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "platform/lock_form_layout.h"
#include "platform/posix/lock_form_editor.h"
#include "platform/posix/lock_screen_x11_fonts.h"

namespace vlm::platform::posix {

struct LockScreenContent {
  LockContent dialog;                        // texts, and the labels while a form is asked
  const LockFormEditor* editor = nullptr;    // the fields, while a form is asked
};

enum class FormPart { Nothing, FirstField, SecondField, Button };

class LockDrawing {
 public:
  LockDrawing(Display* display, Window window);
  ~LockDrawing();
  LockDrawing(const LockDrawing&) = delete;
  LockDrawing& operator=(const LockDrawing&) = delete;

  void Draw(const LockScreenContent& content);
  // The part of the last drawn form at a point of the window.
  [[nodiscard]] FormPart HitTest(int x, int y) const;
  // Frees the server's resources (while the connection still works).
  void Release();

 private:
  enum Ink { TextInk, TitleInk, ErrorInk, ButtonInk, InkCount };

  unsigned long Colour(unsigned short red, unsigned short green, unsigned short blue, unsigned long fallback);
  void Fill(const LockRect& box, unsigned long colour);
  void Text(const LockRect& box, LockTextStyle style, const std::string& text, Ink ink);
  void Field(const LockRect& label, const LockRect& box, const std::string& labelText, const std::string& shown,
             bool focused);

  Display* display_;
  Window window_;
  GC gc_;
  std::unique_ptr<LockFonts> fonts_;
  XftDraw* draw_ = nullptr;
  XftColor inks_[InkCount]{};
  bool inksMade_[InkCount]{};
  unsigned long background_, panel_, text_, fieldBackground_, accent_;
  LockFormLayout layout_;
  bool formShown_ = false;
};

}  // namespace vlm::platform::posix
