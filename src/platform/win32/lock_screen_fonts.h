#pragma once
// The lock window's fonts on Windows: the system's message font (the one message boxes
// use), at a readable size for the screen's DPI, and its bold for the title; measured
// with the same device context rules the controls draw with, for the layout.
#include "platform/lock_form_layout.h"
#include "platform/unique_handle.h"
#include "platform/win32/user32.h"

namespace vlm::platform::win32 {

struct font_traits {
  using type = HFONT;
  static type invalid() noexcept { return nullptr; }
  static void close(type h) noexcept { DeleteObject(h); }
};
struct memory_dc_traits {
  using type = HDC;
  static type invalid() noexcept { return nullptr; }
  static void close(type h) noexcept { DeleteDC(h); }
};

class LockFonts final : public TextMeasure {
 public:
  // The system's message font at the DPI of the screen; false when no font could be made.
  [[nodiscard]] bool Open();

  [[nodiscard]] int Width(LockTextStyle style, const std::string& text) const override;
  [[nodiscard]] int LineHeight(LockTextStyle style) const override;
  [[nodiscard]] HFONT Font(LockTextStyle style) const {
    return style == LockTextStyle::Title ? title_.get() : body_.get();
  }
  // The message font's face name, as the system gave it.
  [[nodiscard]] const char* Face() const { return face_; }

 private:
  unique_handle<font_traits> title_;
  unique_handle<font_traits> body_;
  unique_handle<memory_dc_traits> dc_;
  char face_[LF_FACESIZE] = {};
};

}  // namespace vlm::platform::win32
