#include "platform/posix/x11_window_titles.h"

#include <X11/Xatom.h>

#include "common/ansi.h"

namespace vlm::platform::posix::x11 {
namespace {

// Longer titles are cut: the product reads at most 127 characters of one.
constexpr long kMaxTitleWords = 256;

// The property as the product's text; false when the window lacks it (or is gone).
bool ReadTextProperty(const Server& server, Window window, Atom property, std::string& text) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(server.display, window, property, 0, kMaxTitleWords, False, AnyPropertyType, &type,
                         &format, &count, &remaining, &data) != Success) {
    return false;
  }
  const bool found = data != nullptr && format == 8 && type != None;
  if (found) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), count);
    // STRING is Latin-1, whose letters Windows-1252 shares; COMPOUND_TEXT starts as it.
    text = type == InternAtom(server, "UTF8_STRING") ? Utf8ToAnsi(bytes) : std::string(bytes);
  }
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

bool ReadWindowTitle(const Server& server, Window window, std::string& title) {
  return ReadTextProperty(server, window, InternAtom(server, "_NET_WM_NAME"), title) ||
         ReadTextProperty(server, window, XA_WM_NAME, title);
}

}  // namespace vlm::platform::posix::x11
