/*
 * Builds the lock window's body and title fonts from the system message font and measures text
 * with them for the form layout. Open must succeed before Width or LineHeight are called, since
 * both select a font into the memory device context made there. Each measuring call selects the
 * previous object back afterwards, so the context holds no font between calls. Font returns the
 * title font for the Title style and the body font for every other style.
 */
#include "platform/win32/lock_screen_fonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vlm::platform::win32 {
namespace {

// The lock is read from a step back: no smaller than these, in points.
constexpr int kBodyPoints = 11;
constexpr int kTitlePoints = 14;

}  // namespace

bool LockFonts::Open() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!dc_) return false;
  LOGFONTA body = metrics.lfMessageFont;
  // The system height is taken as its magnitude, and the larger of it and 11 points at this DPI
  // wins. At 96 DPI, MulDiv(11, 96, 72) is 15, so a 12-pixel font becomes -15 (negative means
  // character height).
  body.lfHeight = -std::max<LONG>(std::abs(body.lfHeight), MulDiv(kBodyPoints, dpi, 72));
  body.lfWidth = 0;
  LOGFONTA title = body;
  // The title does not follow the system size: 14 points is MulDiv(14, 96, 72) = 19 pixels at 96
  // DPI.
  title.lfHeight = -MulDiv(kTitlePoints, dpi, 72);
  title.lfWeight = FW_BOLD;
  body_.reset(CreateFontIndirectA(&body));
  title_.reset(CreateFontIndirectA(&title));
  std::memcpy(face_, body.lfFaceName, sizeof face_);
  // Forces termination even if the copied face name filled the whole buffer.
  face_[LF_FACESIZE - 1] = '\0';
  return body_ && title_;
}

int LockFonts::Width(LockTextStyle style, const std::string& text) const {
  const HGDIOBJ old = SelectObject(dc_.get(), Font(style));
  SIZE size{};
  (void)GetTextExtentPoint32A(dc_.get(), text.data(), static_cast<int>(text.size()), &size);
  // An italic or a bold's last glyph may reach past its advance.
  ABC last{};
  int overhang = 0;
  if (!text.empty() && GetCharABCWidthsA(dc_.get(), static_cast<unsigned char>(text.back()),
                                         static_cast<unsigned char>(text.back()), &last)) {
    // A negative C width is how far the glyph extends past its advance. That many pixels are added
    // so the measured box does not clip the glyph; a C width of -2 adds 2.
    overhang = std::max(0, -last.abcC);
  }
  SelectObject(dc_.get(), old);
  return static_cast<int>(size.cx) + overhang;
}

int LockFonts::LineHeight(LockTextStyle style) const {
  const HGDIOBJ old = SelectObject(dc_.get(), Font(style));
  TEXTMETRICA metrics{};
  (void)GetTextMetricsA(dc_.get(), &metrics);
  SelectObject(dc_.get(), old);
  return static_cast<int>(metrics.tmHeight);
}

}  // namespace vlm::platform::win32
