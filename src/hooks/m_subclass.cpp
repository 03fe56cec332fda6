// The shared procedure of subclassed windows and the bookkeeping it reads from the
// window's properties.
#include <algorithm>
#include <charconv>
#include <string>

#include "hooks/sub_class.h"

namespace vlm::MSubclass {
namespace {

const std::string kCountName = "Count";

// Names stay within the short-string buffer (at most 19 digits, "Obj#" and 10 digits),
// so building them per message allocates nothing.
std::string DecimalName(const char* prefix, std::size_t prefixLength, std::intptr_t value) {
  char buffer[32];
  std::copy(prefix, prefix + prefixLength, buffer);
  auto [end, ec] = std::to_chars(buffer + prefixLength, buffer + sizeof buffer, value);
  (void)ec;  // cannot overflow 32 characters
  return std::string(buffer, end);
}

std::string PreviousProcName(platform::WindowHandle hWnd) { return DecimalName("", 0, hWnd); }
std::string SubscriberName(std::intptr_t n) { return DecimalName("Obj#", 4, n); }

std::intptr_t CountOf(platform::WindowHandle hWnd) {
  std::intptr_t count = platform::GetProp(hWnd, kCountName);
  return count > 0 ? count : 0;
}

// A subscriber whose ProcMsg is running. A handler may detach (and then release) its own
// object; the frame notes that, so the loop never touches the object afterwards.
struct DispatchFrame {
  CSubClass* subscriber;
  bool detached = false;
  DispatchFrame* outer = nullptr;
};
thread_local DispatchFrame* tInnermostFrame = nullptr;

void NoteDetached(const CSubClass* subscriber) {
  for (DispatchFrame* frame = tInnermostFrame; frame != nullptr; frame = frame->outer) {
    if (frame->subscriber == subscriber) frame->detached = true;
  }
}

// Calls the subscriber's DispatchMsg; true when it is still attached afterwards.
bool DispatchTo(CSubClass* subscriber, platform::WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                std::intptr_t lParam) {
  DispatchFrame frame{subscriber, false, tInnermostFrame};
  tInnermostFrame = &frame;
  subscriber->DispatchMsg(hWnd, uMsg, wParam, lParam);
  tInnermostFrame = frame.outer;
  return !frame.detached;
}

std::intptr_t CallPrevious(std::intptr_t previous, platform::WindowHandle hWnd, uint32_t uMsg,
                           std::uintptr_t wParam, std::intptr_t lParam) {
  if (previous == 0) return platform::DefWindowProc(hWnd, uMsg, wParam, lParam);
  return platform::CallWindowProc(previous, hWnd, uMsg, wParam, lParam);
}

// Puts back the procedure kept before the first subscriber and removes the window's
// bookkeeping.
void RestorePrevious(platform::WindowHandle hWnd) {
  const std::string previousName = PreviousProcName(hWnd);
  (void)platform::SetWindowProc(hWnd, platform::GetProp(hWnd, previousName));
  platform::RemoveProp(hWnd, previousName);
  platform::RemoveProp(hWnd, kCountName);
}

}  // namespace

bool AttachSubclass(CSubClass* subscriber, platform::WindowHandle hWnd) {
  std::intptr_t count = CountOf(hWnd);
  if (count != 0) {
    ++count;
  } else {
    const std::intptr_t previous = platform::SetWindowProc(hWnd, platform::ProcValue(&SubclassWndProc));
    if (previous == 0) return false;
    if (!platform::SetProp(hWnd, PreviousProcName(hWnd), previous)) {
      // Without the previous procedure nothing could be passed on: undo.
      (void)platform::SetWindowProc(hWnd, previous);
      return false;
    }
    count = 1;
  }
  const bool stored = platform::SetProp(hWnd, kCountName, count) &&
                      platform::SetProp(hWnd, SubscriberName(count), reinterpret_cast<std::intptr_t>(subscriber));
  if (stored) return true;
  // Out of room for properties: leave the window as it was.
  platform::RemoveProp(hWnd, SubscriberName(count));
  if (count == 1) {
    RestorePrevious(hWnd);
  } else {
    (void)platform::SetProp(hWnd, kCountName, count - 1);
  }
  return false;
}

void DetachSubclass(CSubClass* subscriber, platform::WindowHandle hWnd) {
  const std::intptr_t count = CountOf(hWnd);
  const std::intptr_t address = reinterpret_cast<std::intptr_t>(subscriber);
  std::intptr_t slot = 0;
  for (std::intptr_t n = 1; n <= count && slot == 0; ++n) {
    if (platform::GetProp(hWnd, SubscriberName(n)) == address) slot = n;
  }
  // Not attached here: lowering the count would leave another subscriber's entry beyond
  // it, or put back the procedure under a live subscriber.
  if (slot == 0) return;

  if (count == 1) {
    RestorePrevious(hWnd);
  } else {
    (void)platform::SetProp(hWnd, kCountName, count - 1);
  }
  platform::RemoveProp(hWnd, SubscriberName(slot));
  // The last entry fills the gap, so "Obj#1".."Obj#Count" always name the subscribers.
  if (slot != count) {
    const std::intptr_t last = platform::RemoveProp(hWnd, SubscriberName(count));
    (void)platform::SetProp(hWnd, SubscriberName(slot), last);
  }
  NoteDetached(subscriber);
}

std::intptr_t SubclassWndProc(platform::WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                              std::intptr_t lParam) {
  const std::intptr_t previous = platform::GetProp(hWnd, PreviousProcName(hWnd));
  const std::intptr_t count = CountOf(hWnd);
  // Called with nobody attached (a caller kept this procedure's value): handle it as before.
  if (count == 0) return CallPrevious(previous, hWnd, uMsg, wParam, lParam);

  std::intptr_t result = 0;
  for (std::intptr_t n = 1; n <= count; ++n) {
    auto* subscriber = reinterpret_cast<CSubClass*>(platform::GetProp(hWnd, SubscriberName(n)));
    if (subscriber == nullptr) {
      result = CallPrevious(previous, hWnd, uMsg, wParam, lParam);
      continue;
    }
    result = 0;
    if (!DispatchTo(subscriber, hWnd, uMsg, wParam, lParam)) {
      // It left during its handler (perhaps released): it has no say any more.
      result = CallPrevious(previous, hWnd, uMsg, wParam, lParam);
      continue;
    }
    if (subscriber->CallDef()) result = CallPrevious(previous, hWnd, uMsg, wParam, lParam);
    subscriber->CallDef(true);
  }
  return result;
}

}  // namespace vlm::MSubclass
