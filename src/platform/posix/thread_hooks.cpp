// Hooks of the program's own thread on POSIX: one slot per kind, fed by DeliverThreadKey
// and DeliverThreadMouse, since no input of the in-process windows comes from elsewhere.
#include <cerrno>

#include "platform/window.h"

namespace vlm::platform {
namespace {

constexpr int32_t kHcAction = 0;

struct HookSlot {
  std::intptr_t handle = 0;
  HookProc proc = nullptr;
};

struct HookTable {
  HookSlot mouse;
  HookSlot keyboard;
  std::intptr_t nextHandle = 1;
};

HookTable& Hooks() {
  static HookTable table;
  return table;
}

HookSlot& SlotOf(ThreadHookKind kind) {
  return kind == ThreadHookKind::Mouse ? Hooks().mouse : Hooks().keyboard;
}

// Runs the installed hook of a kind on one event; true when it swallowed the event.
bool RunHook(ThreadHookKind kind, std::uintptr_t wParam, std::intptr_t lParam) {
  const HookProc proc = SlotOf(kind).proc;  // the hook may remove itself while it runs
  return proc != nullptr && proc(kHcAction, wParam, lParam) != 0;
}

}  // namespace

void thread_hook_traits::close(type h) noexcept {
  for (HookSlot* slot : {&Hooks().mouse, &Hooks().keyboard}) {
    if (slot->handle == h) *slot = {};
  }
}

unique_thread_hook InstallThreadHook(ThreadHookKind kind, HookProc proc) {
  HookSlot& slot = SlotOf(kind);
  if (proc == nullptr || slot.handle != 0) {
    errno = proc == nullptr ? EINVAL : EBUSY;
    return unique_thread_hook{};
  }
  slot = {Hooks().nextHandle++, proc};
  return unique_thread_hook{slot.handle};
}

std::intptr_t CallNextHook(std::intptr_t /*hook*/, int32_t /*code*/, std::uintptr_t /*wParam*/,
                           std::intptr_t /*lParam*/) {
  return 0;  // one hook of each kind: none follows
}

bool DeliverThreadKey(std::uintptr_t virtualKey, std::intptr_t keyFlags) {
  return RunHook(ThreadHookKind::Keyboard, virtualKey, keyFlags);
}

bool DeliverThreadMouse(uint32_t mouseMessage, const MouseRecord& record) {
  MouseRecord copy = record;  // the hook gets an address it may keep for the call only
  return RunHook(ThreadHookKind::Mouse, mouseMessage, reinterpret_cast<std::intptr_t>(&copy));
}

}  // namespace vlm::platform
