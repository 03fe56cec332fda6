#pragma once
// The hook library "SysHook.dll" as the Windows backend of sys_hook.h binds it: loaded
// by full path from one folder (never through the search path, so no library planted in
// the current or system folders is taken), each export looked up by name. A missing
// library or export leaves that function unbound: its Start reports false, the others do
// nothing.
#include <cstdint>
#include <string>

#include "platform/unique_handle.h"
#include "platform/window.h"

namespace vlm::platform::detail {

struct library_traits {
  using type = std::intptr_t;  // HMODULE
  static type invalid() noexcept { return 0; }
  static void close(type h) noexcept;  // FreeLibrary
};
using unique_library = unique_handle<library_traits>;

inline constexpr char kSysHookFileName[] = "SysHook.dll";

class SysHookLibrary {
 public:
  // "SysHook.dll" in `folder` (a full path, with or without a trailing separator).
  explicit SysHookLibrary(const std::string& folder);

  [[nodiscard]] bool Loaded() const { return library_.valid(); }

  void SetHandle(WindowHandle hWnd) const;
  [[nodiscard]] bool StartKeyboard() const { return Start(startKeyboard_); }
  void StopKeyboard() const { Stop(stopKeyboard_); }
  [[nodiscard]] bool StartMouse() const { return Start(startMouse_); }
  void StopMouse() const { Stop(stopMouse_); }
  [[nodiscard]] bool StartShell() const { return Start(startShell_); }
  void StopShell() const { Stop(stopShell_); }

 private:
  using SetHandleFn = void (*)(int32_t);
  using StartFn = int32_t (*)();
  using StopFn = void (*)();

  static bool Start(StartFn fn) { return fn != nullptr && fn() != 0; }
  static void Stop(StopFn fn) {
    if (fn != nullptr) fn();
  }

  unique_library library_;
  SetHandleFn setHandle_ = nullptr;
  StartFn startKeyboard_ = nullptr;
  StopFn stopKeyboard_ = nullptr;
  StartFn startMouse_ = nullptr;
  StopFn stopMouse_ = nullptr;
  StartFn startShell_ = nullptr;
  StopFn stopShell_ = nullptr;
};

}  // namespace vlm::platform::detail
