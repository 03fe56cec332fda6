#pragma once
// The lock window's fonts on the X server: scalable fonts found by fontconfig (a named
// family, then the desktop's sans-serif), drawn and measured through Xft, so what the
// layout measures is what the window shows.
#include <X11/Xft/Xft.h>

#include <memory>
#include <string>

#include "platform/lock_form_layout.h"

namespace vlm::platform::posix {

// The families asked for, in order: fontconfig takes the first one it has.
inline constexpr char kLockFontFamilies[] = "DejaVu Sans,sans-serif";

class LockFonts final : public TextMeasure {
 public:
  // Nothing when fontconfig finds no font at all.
  [[nodiscard]] static std::unique_ptr<LockFonts> Open(Display* display, int screen);
  ~LockFonts() override;
  LockFonts(const LockFonts&) = delete;
  LockFonts& operator=(const LockFonts&) = delete;

  [[nodiscard]] int Width(LockTextStyle style, const std::string& text) const override;
  [[nodiscard]] int LineHeight(LockTextStyle style) const override;
  [[nodiscard]] XftFont* Font(LockTextStyle style) const { return style == LockTextStyle::Title ? title_ : body_; }
  // The family fontconfig chose for the body text.
  [[nodiscard]] std::string Family() const;

 private:
  LockFonts(Display* display, XftFont* title, XftFont* body) : display_(display), title_(title), body_(body) {}
  Display* display_;
  XftFont* title_;
  XftFont* body_;
};

}  // namespace vlm::platform::posix
