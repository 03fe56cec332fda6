// Key symbols of the X server to the keys of a lock form.
#include <X11/X.h>
#include <X11/keysym.h>

#include <string>

#include "common/ansi.h"
#include "platform/posix/lock_screen_x11.h"

namespace vlm::platform::posix {
namespace {

// Keysyms with this top byte carry a Unicode code point in their low 24 bits.
constexpr unsigned long kUnicodeKeysym = 0x01000000;

// Encodes code points up to U+FFFF, so U+00E9 gives 0xC3 0xA9; a larger one gives an empty string,
// which the caller takes as no character.
std::string Utf8Of(unsigned long codePoint) {
  std::string utf8;
  if (codePoint < 0x80) {
    utf8 += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    utf8 += static_cast<char>(0xC0 | (codePoint >> 6));
    utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (codePoint >> 12));
    utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return utf8;
}

// The Windows-1252 character of a Unicode code point; nothing when the code page has none.
std::optional<char> AnsiOfCodePoint(unsigned long codePoint) {
  // A result of '?' is refused below, so the real question mark is answered here first.
  if (codePoint == '?') return '?';
  const std::string utf8 = Utf8Of(codePoint);
  if (utf8.empty()) return std::nullopt;
  const std::string ansi = Utf8ToAnsi(utf8);
  // More than one byte, or a '?', means the code page has no single character for the code point.
  if (ansi.size() != 1 || ansi[0] == '?') return std::nullopt;
  return ansi[0];
}

}  // namespace

std::optional<FormKeyPress> FormKeyOfSymbol(unsigned long keysym) {
  switch (keysym) {
    case XK_Tab:
    case XK_Down:
    case XK_KP_Down:
      return FormKeyPress{FormKey::NextField};
    case XK_ISO_Left_Tab:
    case XK_Up:
    case XK_KP_Up:
      return FormKeyPress{FormKey::PreviousField};
    case XK_BackSpace:
      return FormKeyPress{FormKey::Erase};
    case XK_Return:
    case XK_KP_Enter:
      return FormKeyPress{FormKey::Enter};
    case XK_EuroSign:
      // The euro sign lies outside both ranges tested below, so it maps straight to byte 0x80.
      return FormKeyPress{FormKey::Character, '\x80'};
    default:
      break;
  }
  // Latin-1 symbols are their own code points; Unicode symbols carry theirs.
  std::optional<char> character;
  // Printable ASCII and Latin-1 keysyms equal their byte, so XK_eacute (0xE9) types 0xE9; 0x7F to
  // 0x9F type nothing.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    character = static_cast<char>(keysym);
  } else if ((keysym & 0xFF000000) == kUnicodeKeysym && (keysym & 0x00FFFFFF) >= 0x80) {
    character = AnsiOfCodePoint(keysym & 0x00FFFFFF);
  }
  if (!character) return std::nullopt;
  return FormKeyPress{FormKey::Character, *character};
}

}  // namespace vlm::platform::posix

namespace vlm::platform::posix {

std::optional<FormKeyPress> FormKeyOfEvent(unsigned long keysym, unsigned int state) {
  const bool control = (state & ControlMask) != 0;
  const bool alt = (state & Mod1Mask) != 0;
  // Shift and AltGr bits are not tested, so those chords reach the symbol lookup.
  if (!control && !alt) return FormKeyOfSymbol(keysym);
  // Alt must be clear, so Ctrl+Alt+U does nothing.
  if (control && !alt && (keysym == XK_u || keysym == XK_U)) return FormKeyPress{FormKey::ClearField};
  return std::nullopt;
}

}  // namespace vlm::platform::posix
