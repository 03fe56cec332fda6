/*
 * Opens the title and body fonts through Xft, from the family list at fixed pixel sizes, and
 * measures text for the layout with the same fonts the window draws with. Open succeeds only when
 * both fonts open, closing whichever one did otherwise; the object then owns both until its
 * destructor closes them on its display.
 */
#include "platform/posix/lock_screen_x11_fonts.h"

#include <algorithm>

#include "common/ansi.h"

namespace vlm::platform::posix {
namespace {

// Pixel sizes: the same on every server, whatever DPI it reports.
constexpr char kTitlePattern[] = ":pixelsize=22:weight=bold";
constexpr char kBodyPattern[] = ":pixelsize=17";

}  // namespace

std::unique_ptr<LockFonts> LockFonts::Open(Display* display, int screen) {
  const std::string families = kLockFontFamilies;
  XftFont* title = XftFontOpenName(display, screen, (families + kTitlePattern).c_str());
  XftFont* body = XftFontOpenName(display, screen, (families + kBodyPattern).c_str());
  if (title == nullptr || body == nullptr) {
    if (title != nullptr) XftFontClose(display, title);
    if (body != nullptr) XftFontClose(display, body);
    return nullptr;
  }
  return std::unique_ptr<LockFonts>(new LockFonts(display, title, body));
}

LockFonts::~LockFonts() {
  XftFontClose(display_, title_);
  XftFontClose(display_, body_);
}

int LockFonts::Width(LockTextStyle style, const std::string& text) const {
  // Text is held in Windows-1252 and converted to UTF-8 before measuring, as Text converts it
  // before drawing.
  const std::string utf8 = AnsiToUtf8(text);
  XGlyphInfo extents{};
  XftTextExtentsUtf8(display_, Font(style), reinterpret_cast<const FcChar8*>(utf8.data()),
                     static_cast<int>(utf8.size()), &extents);
  // The advance, and the ink where a glyph reaches past it (an italic's last letter).
  return std::max<int>(extents.xOff, extents.width - extents.x);
}

int LockFonts::LineHeight(LockTextStyle style) const {
  const XftFont* font = Font(style);
  // Takes the larger of the font's line height and its ink height, so lines never overlap.
  return std::max(font->height, font->ascent + font->descent);
}

std::string LockFonts::Family() const {
  FcChar8* family = nullptr;
  // An empty string when the body font's pattern names no family.
  if (FcPatternGetString(body_->pattern, FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) return {};
  return reinterpret_cast<const char*>(family);
}

}  // namespace vlm::platform::posix
