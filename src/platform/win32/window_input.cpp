// Keyboard state and language, and the shell's notifications, on Windows.
#include <windows.h>

#include "platform/win32/sys_hook_library.h"  // the owner of loaded libraries
#include "platform/window.h"

namespace vlm::platform {
namespace {

// shell32's RegisterShellHook, exported by ordinal only.
using RegisterShellHookFunction = BOOL(WINAPI*)(HWND, DWORD);
constexpr WORD kRegisterShellHookOrdinal = 181;
constexpr DWORD kShellHookDeregister = 0;
constexpr DWORD kShellHookRegister = 1;

RegisterShellHookFunction ShellRegisterFunction() {
  // Loaded once per process and kept loaded, so the function pointer taken from it stays valid.
  static const detail::unique_library shell32(reinterpret_cast<std::intptr_t>(LoadLibraryA("shell32.dll")));
  // Null when the library or the ordinal cannot be found.
  static const auto function =
      shell32 ? reinterpret_cast<RegisterShellHookFunction>(reinterpret_cast<void*>(GetProcAddress(
                    reinterpret_cast<HMODULE>(shell32.get()), MAKEINTRESOURCEA(kRegisterShellHookOrdinal))))
              : nullptr;
  return function;
}

}  // namespace

// The high bit tells whether the key is down at this moment.
bool IsKeyDown(int32_t virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

uint16_t KeyboardLanguageId() { return LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))); }

int32_t LanguageName(uint16_t languageId, std::string& name) {
  char buffer[128];
  const int count =
      GetLocaleInfoA(MAKELCID(languageId, SORT_DEFAULT), LOCALE_SENGLANGUAGE, buffer, sizeof buffer);
  // The count includes the terminator, so count - 1 characters are kept; a failed lookup gives an
  // empty name.
  name.assign(buffer, count > 0 ? static_cast<std::size_t>(count - 1) : 0);
  return count;
}

bool RegisterShellHook(WindowHandle hWnd, bool registerIt) {
  const HWND hwnd = reinterpret_cast<HWND>(hWnd);
  // The shell32 export is used when it exists; otherwise the user32 register and deregister
  // functions are used.
  if (const RegisterShellHookFunction shellRegister = ShellRegisterFunction()) {
    return shellRegister(hwnd, registerIt ? kShellHookRegister : kShellHookDeregister) != FALSE;
  }
  return (registerIt ? RegisterShellHookWindow(hwnd) : DeregisterShellHookWindow(hwnd)) != FALSE;
}

}  // namespace vlm::platform
