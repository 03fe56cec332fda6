#pragma once
// MBHook: the hook control. It turns global keyboard, mouse and shell activity (the
// platform's SysHook notifications, messages 1025-1027 on the control's own window) and
// the activity of the program's own thread (thread hooks of HookModule, messages 1028
// and 1029) into events. Each kind is switched on by one of five properties.
#include <cstdint>
#include <memory>

#include "hooks/sub_class.h"
#include "platform/window.h"

namespace vlm {

// The control's events; a form overrides those it handles. Raised on the message loop's
// thread while the notification is handled; an exception thrown by a handler is caught
// and dropped by the control.
class MBHookEvents {
 public:
  virtual ~MBHookEvents() = default;
  virtual void WindowCreate(platform::WindowHandle /*hWnd*/) {}
  virtual void WindowDestroy(platform::WindowHandle /*hWnd*/) {}
  virtual void WindowActivate(platform::WindowHandle /*hWnd*/) {}
  virtual void GlobalKeyPress(int32_t /*KeyCode*/) {}
  virtual void GlobalMouseMove(int32_t /*X*/, int32_t /*y*/, platform::WindowHandle /*hWnd*/) {}
  virtual void LocalMouseMove(int32_t /*X*/, int32_t /*y*/, platform::WindowHandle /*hWnd*/) {}
  virtual void LocalKeyPress(int32_t /*KeyCode*/, bool& /*Cancel*/) {}
};

// The control's five stored properties, all false by default.
struct MBHookProperties {
  bool GlobalKeyb = false;
  bool GlobalShell = false;
  bool GlobalMouse = false;
  bool LocalMouse = false;
  bool LocalKeyb = false;
};

class MBHook {
 public:
  using Properties = MBHookProperties;

  // Run-time start on the form window `parentWnd`: creates the control's own window,
  // subclasses it, hands it to SysHook::SetHandle, sets the thread hooks' target and
  // starts the hooks of the properties that are true. `events` must outlive the control.
  MBHook(platform::WindowHandle parentWnd, MBHookEvents& events, Properties stored = {});
  // Stops the hooks whose properties are true, in the properties' order.
  ~MBHook();
  MBHook(const MBHook&) = delete;
  MBHook& operator=(const MBHook&) = delete;

  [[nodiscard]] bool GlobalKeyb() const noexcept;
  void GlobalKeyb(bool bNewValue);
  [[nodiscard]] bool GlobalShell() const noexcept;
  void GlobalShell(bool bNewValue);
  [[nodiscard]] bool GlobalMouse() const noexcept;
  void GlobalMouse(bool bNewValue);
  [[nodiscard]] bool LocalMouse() const noexcept;
  void LocalMouse(bool bNewValue);
  [[nodiscard]] bool LocalKeyb() const noexcept;
  void LocalKeyb(bool bNewValue);

  // True when the key with this virtual-key code is down at this moment.
  [[nodiscard]] bool IsKeyPressed(int32_t KeyCode) const;

  // False when a global hook that a property switched on could not start, so that its
  // notifications will never come (no hook library, no display).
  [[nodiscard]] bool GlobalHooksStarted() const noexcept;

  [[nodiscard]] platform::WindowHandle hWnd() const noexcept;
  [[nodiscard]] platform::WindowHandle ParentWnd() const noexcept;
  // The subclassing object of the control's window; HookModule injects the thread hooks'
  // events through its DispatchMsg.
  [[nodiscard]] CSubClass& SubClasser() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vlm
