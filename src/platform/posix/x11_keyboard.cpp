// The keyboard of the X server: which keys are down, the language of the current group,
// and the shell's notification when the group changes.
#include <X11/XKBlib.h>

#include "platform/posix/languages.h"
#include "platform/posix/x11_connection.h"
#include "platform/posix/x11_languages.h"
#include "platform/posix/x11_virtual_keys.h"

namespace vlm::platform {
namespace {

constexpr uint16_t kEnglishUnitedStates = 0x0409;

// Mouse buttons have key codes too (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON).
unsigned ButtonMaskOfVirtualKey(int32_t virtualKey) {
  switch (virtualKey) {
    case 0x01: return Button1Mask;
    case 0x02: return Button3Mask;
    case 0x04: return Button2Mask;
    default: return 0;
  }
}

bool IsButtonDown(const posix::x11::Server& server, unsigned mask) {
  Window root = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  unsigned buttons = 0;
  return XQueryPointer(server.display, server.root, &root, &child, &x, &y, &x, &y, &buttons) && (buttons & mask) != 0;
}

uint16_t SessionLanguageId() {
  const uint16_t id = posix::LanguageIdOfLocale(posix::SessionLocaleName());
  return id != 0 ? id : kEnglishUnitedStates;
}

uint16_t GroupLanguageId(const posix::x11::Server& server) {
  XkbStateRec state;
  if (XkbGetState(server.display, XkbUseCoreKbd, &state) != Success) return 0;
  XkbDescPtr keyboard = XkbAllocKeyboard();
  if (keyboard == nullptr) return 0;
  uint16_t id = 0;
  if (XkbGetNames(server.display, XkbSymbolsNameMask, keyboard) == Success && keyboard->names != nullptr &&
      keyboard->names->symbols != None) {
    if (char* symbols = XGetAtomName(server.display, keyboard->names->symbols)) {
      id = posix::x11::LanguageIdOfSymbols(symbols, state.group);
      XFree(symbols);
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return id;
}

}  // namespace

namespace posix::x11 {

void HandleKeyboardEvent(const Server&, XEvent& event) {
  const auto& keyboard = reinterpret_cast<const XkbEvent&>(event);
  if (keyboard.any.xkb_type == XkbStateNotify && (keyboard.state.changed & XkbGroupStateMask) != 0) {
    NotifyShell(8, KeyboardLanguageId());
  }
}

}  // namespace posix::x11

bool IsKeyDown(int32_t virtualKey) {
  const posix::x11::ServerUse server;
  if (!server) return false;
  if (const unsigned mask = ButtonMaskOfVirtualKey(virtualKey)) return IsButtonDown(*server, mask);
  char keys[32];
  XQueryKeymap(server->display, keys);
  for (const KeySym keysym : posix::x11::KeysymsOfVirtualKey(virtualKey)) {
    const KeyCode code = XKeysymToKeycode(server->display, keysym);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0) return true;
  }
  return false;
}

uint16_t KeyboardLanguageId() {
  const posix::x11::ServerUse server;
  const uint16_t id = server ? GroupLanguageId(*server) : 0;
  return id != 0 ? id : SessionLanguageId();
}

}  // namespace vlm::platform
