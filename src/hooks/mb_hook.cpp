#include "hooks/mb_hook.h"

#include <cstring>

#include "hooks/hook_module.h"
#include "platform/sys_hook.h"

namespace vlm {
namespace {

enum ShellCode : std::uintptr_t { kWindowCreated = 1, kWindowDestroyed = 2, kWindowActivated = 4 };

// The record arrives at any address: copy it instead of reading it in place.
bool ReadMouseRecord(std::intptr_t lParam, platform::MouseRecord& record) {
  if (lParam == 0) return false;
  std::memcpy(&record, reinterpret_cast<const void*>(lParam), sizeof record);
  return true;
}

// The record's 32-bit window number as a handle (sign-extended, as Windows widens them).
platform::WindowHandle RecordWindow(const platform::MouseRecord& record) {
  return static_cast<platform::WindowHandle>(static_cast<int32_t>(record.window));
}

}  // namespace

struct MBHook::State {
  State(platform::WindowHandle parent, MBHookEvents& handlers, Properties stored)
      : events(handlers),
        props(stored),
        parentWnd(parent),
        subClasser([this](platform::WindowHandle, uint32_t iMsg, std::uintptr_t wParam, std::intptr_t lParam) {
          OnMessage(iMsg, wParam, lParam);
        }) {}

  void OnMessage(uint32_t iMsg, std::uintptr_t wParam, std::intptr_t lParam) {
    platform::MouseRecord record;
    switch (iMsg) {
      case platform::SysHook::kKeyboardMessage:
        events.GlobalKeyPress(static_cast<int32_t>(wParam));
        break;
      case platform::SysHook::kMouseMessage:
        if (ReadMouseRecord(lParam, record)) events.GlobalMouseMove(record.x, record.y, RecordWindow(record));
        break;
      case platform::SysHook::kShellMessage:
        OnShell(wParam, lParam);
        break;
      case HookModule::kLocalMouseMessage:
        if (ReadMouseRecord(lParam, record)) {
          (void)platform::ScreenToClient(parentWnd, record.x, record.y);
          events.LocalMouseMove(record.x, record.y, RecordWindow(record));
        }
        break;
      case HookModule::kLocalKeybMessage:
        events.LocalKeyPress(static_cast<int32_t>(wParam), HookModule::LocalKeyCancel());
        break;
      default:
        break;
    }
  }

  void OnShell(std::uintptr_t code, std::intptr_t lParam) {
    // The form's own window is no news to the form.
    if (lParam == parentWnd) return;
    switch (code) {
      case kWindowCreated:
        events.WindowCreate(lParam);
        break;
      case kWindowDestroyed:
        events.WindowDestroy(lParam);
        break;
      case kWindowActivated:
        events.WindowActivate(lParam);
        break;
      default:
        break;
    }
  }

  // The five kinds in the order the control starts and stops them.
  enum class Kind { GlobalKeyb, GlobalShell, GlobalMouse, LocalMouse, LocalKeyb };
  static constexpr Kind kKinds[] = {Kind::GlobalKeyb, Kind::GlobalShell, Kind::GlobalMouse, Kind::LocalMouse,
                                    Kind::LocalKeyb};

  bool& Flag(Kind kind) {
    switch (kind) {
      case Kind::GlobalKeyb: return props.GlobalKeyb;
      case Kind::GlobalShell: return props.GlobalShell;
      case Kind::GlobalMouse: return props.GlobalMouse;
      case Kind::LocalMouse: return props.LocalMouse;
      case Kind::LocalKeyb: break;
    }
    return props.LocalKeyb;
  }

  void Set(Kind kind, bool bNewValue) {
    if (Flag(kind) == bNewValue) return;
    Flag(kind) = bNewValue;
    Switch(kind, bNewValue);
  }

  // Starts or stops the hook of one kind; a global start that fails is noted.
  void Switch(Kind kind, bool on) {
    namespace SysHook = platform::SysHook;
    switch (kind) {
      case Kind::GlobalKeyb: return SwitchGlobal(on, keybFailed, SysHook::Start_KeybHook, SysHook::Stop_KeybHook);
      case Kind::GlobalShell:
        return SwitchGlobal(on, shellFailed, SysHook::Start_ShellHook, SysHook::Stop_ShellHook);
      case Kind::GlobalMouse:
        return SwitchGlobal(on, mouseFailed, SysHook::Start_MouseHook, SysHook::Stop_MouseHook);
      case Kind::LocalMouse: return on ? HookModule::StartLocalMouseHook() : HookModule::StopLocalMouseHook();
      case Kind::LocalKeyb: return on ? HookModule::StartLocalKeybHook() : HookModule::StopLocalKeybHook();
    }
  }

  static void SwitchGlobal(bool on, bool& failed, bool (*start)(), void (*stop)()) {
    if (on) {
      failed = !start();
    } else {
      stop();
      failed = false;
    }
  }

  MBHookEvents& events;
  Properties props;
  platform::WindowHandle parentWnd;
  // Declared before the subclasser: the window's procedure is put back before it goes.
  platform::unique_window window;
  CSubClass subClasser;
  // Global kinds switched on whose start failed.
  bool keybFailed = false;
  bool shellFailed = false;
  bool mouseFailed = false;
};

MBHook::MBHook(platform::WindowHandle parentWnd, MBHookEvents& events, Properties stored)
    : state_(std::make_unique<State>(parentWnd, events, stored)) {
  State& s = *state_;
  (void)platform::CreateHiddenWindow("", &platform::DefWindowProc, parentWnd, s.window);
  s.subClasser.SubClass(s.window.get());
  platform::SysHook::SetHandle(s.window.get());
  HookModule::SetHookTarget(parentWnd, this);
  for (State::Kind kind : State::kKinds) {
    if (s.Flag(kind)) s.Switch(kind, true);
  }
}

MBHook::~MBHook() {
  State& s = *state_;
  for (State::Kind kind : State::kKinds) {
    if (s.Flag(kind)) s.Switch(kind, false);
  }
  HookModule::ClearHookTarget(this);
}

bool MBHook::GlobalKeyb() const noexcept { return state_->props.GlobalKeyb; }
void MBHook::GlobalKeyb(bool bNewValue) { state_->Set(State::Kind::GlobalKeyb, bNewValue); }
bool MBHook::GlobalShell() const noexcept { return state_->props.GlobalShell; }
void MBHook::GlobalShell(bool bNewValue) { state_->Set(State::Kind::GlobalShell, bNewValue); }
bool MBHook::GlobalMouse() const noexcept { return state_->props.GlobalMouse; }
void MBHook::GlobalMouse(bool bNewValue) { state_->Set(State::Kind::GlobalMouse, bNewValue); }
bool MBHook::LocalMouse() const noexcept { return state_->props.LocalMouse; }
void MBHook::LocalMouse(bool bNewValue) { state_->Set(State::Kind::LocalMouse, bNewValue); }
bool MBHook::LocalKeyb() const noexcept { return state_->props.LocalKeyb; }
void MBHook::LocalKeyb(bool bNewValue) { state_->Set(State::Kind::LocalKeyb, bNewValue); }

bool MBHook::IsKeyPressed(int32_t KeyCode) const { return platform::IsKeyDown(KeyCode); }

bool MBHook::GlobalHooksStarted() const noexcept {
  const State& s = *state_;
  const bool anyGlobal = s.props.GlobalKeyb || s.props.GlobalShell || s.props.GlobalMouse;
  if (anyGlobal && !s.window) return false;
  return !(s.keybFailed || s.shellFailed || s.mouseFailed);
}

platform::WindowHandle MBHook::hWnd() const noexcept { return state_->window.get(); }
platform::WindowHandle MBHook::ParentWnd() const noexcept { return state_->parentWnd; }
CSubClass& MBHook::SubClasser() noexcept { return state_->subClasser; }

}  // namespace vlm
