#include "platform/posix/x11_virtual_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace vlm::platform::posix::x11 {
namespace {

struct KeyEntry {
  KeySym keysym;
  uint8_t virtualKey;
};

// Keys whose code does not follow from the letter and digit ranges.
constexpr KeyEntry kKeys[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},       {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},  {XK_Shift_L, 0x10},   {XK_Shift_R, 0x10},      {XK_Control_L, 0x11},
    {XK_Control_R, 0x11}, {XK_Alt_L, 0x12},     {XK_Alt_R, 0x12},        {XK_ISO_Level3_Shift, 0x12},
    {XK_Meta_L, 0x12},    {XK_Pause, 0x13},     {XK_Caps_Lock, 0x14},    {XK_Escape, 0x1B},
    {XK_space, 0x20},     {XK_Prior, 0x21},     {XK_Next, 0x22},         {XK_End, 0x23},
    {XK_Home, 0x24},      {XK_Left, 0x25},      {XK_Up, 0x26},           {XK_Right, 0x27},
    {XK_Down, 0x28},      {XK_Print, 0x2C},     {XK_Insert, 0x2D},       {XK_Delete, 0x2E},
    {XK_Super_L, 0x5B},   {XK_Super_R, 0x5C},   {XK_Menu, 0x5D},         {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},    {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E}, {XK_KP_Divide, 0x6F},
    {XK_Num_Lock, 0x90},  {XK_Scroll_Lock, 0x91},
};

// The side-specific codes, asked of the key state only (the notifications give the
// side-less ones above).
constexpr KeyEntry kSidedKeys[] = {
    {XK_Shift_L, 0xA0},   {XK_Shift_R, 0xA1}, {XK_Control_L, 0xA2},
    {XK_Control_R, 0xA3}, {XK_Alt_L, 0xA4},   {XK_Alt_R, 0xA5},   {XK_ISO_Level3_Shift, 0xA5},
};

}  // namespace

uint8_t VirtualKeyOfKeysym(KeySym keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<uint8_t>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<uint8_t>('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<uint8_t>('0' + (keysym - XK_0));
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<uint8_t>(0x60 + (keysym - XK_KP_0));
  if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<uint8_t>(0x70 + (keysym - XK_F1));
  for (const KeyEntry& entry : kKeys) {
    if (entry.keysym == keysym) return entry.virtualKey;
  }
  return 0;
}

uint8_t VirtualKeyOfKeycode(Display* display, unsigned keycode) {
  const auto code = static_cast<KeyCode>(keycode);
  const uint8_t unshifted = VirtualKeyOfKeysym(XkbKeycodeToKeysym(display, code, 0, 0));
  return unshifted != 0 ? unshifted : VirtualKeyOfKeysym(XkbKeycodeToKeysym(display, code, 0, 1));
}

std::vector<KeySym> KeysymsOfVirtualKey(int32_t virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return {static_cast<KeySym>(XK_a + (virtualKey - 'A'))};
  if (virtualKey >= '0' && virtualKey <= '9') return {static_cast<KeySym>(XK_0 + (virtualKey - '0'))};
  if (virtualKey >= 0x60 && virtualKey <= 0x69) return {static_cast<KeySym>(XK_KP_0 + (virtualKey - 0x60))};
  if (virtualKey >= 0x70 && virtualKey <= 0x87) return {static_cast<KeySym>(XK_F1 + (virtualKey - 0x70))};
  std::vector<KeySym> keysyms;
  const auto collect = [&](const auto& table) {
    for (const KeyEntry& entry : table) {
      if (entry.virtualKey == virtualKey) keysyms.push_back(entry.keysym);
    }
  };
  collect(kKeys);
  collect(kSidedKeys);
  return keysyms;
}

}  // namespace vlm::platform::posix::x11
