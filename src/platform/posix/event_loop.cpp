// The POSIX message loop: posted messages, window timers on the monotonic clock, the quit
// request, and the descriptors of the event sources, all waited on with one poll().
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/posix/event_sources.h"
#include "platform/posix/window_table.h"

namespace vlm::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Posted {
  WindowHandle hWnd;
  uint32_t uMsg;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

struct Timer {
  WindowHandle hWnd;
  std::uintptr_t id;
  std::chrono::milliseconds interval;
  Clock::time_point due;
};

struct Source {
  int fd;
  // Shared so that a callback may remove its own source while it runs.
  std::shared_ptr<std::function<void()>> onReadable;
};

struct Deferred {
  int key;
  Clock::time_point earliest;
  Clock::time_point latest;
  std::function<void()> work;
};

struct LoopState {
  std::deque<Posted> queue;
  std::vector<Timer> timers;
  std::vector<Deferred> deferred;
  std::vector<Source> sources;
  std::optional<int32_t> quitCode;
};

LoopState& Loop() {
  static LoopState state;
  return state;
}

// The platform's shortest timer interval (USER_TIMER_MINIMUM).
constexpr std::chrono::milliseconds kMinimumInterval{10};

Timer* FindTimer(WindowHandle hWnd, std::uintptr_t id) {
  auto& timers = Loop().timers;
  const auto found =
      std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hWnd == hWnd && t.id == id; });
  return found == timers.end() ? nullptr : &*found;
}

// Runs the first queued message; false when the queue is empty.
bool DispatchPosted() {
  auto& queue = Loop().queue;
  if (queue.empty()) return false;
  const Posted message = queue.front();
  queue.pop_front();
  // A message for a window destroyed since it was posted, or for no window, goes nowhere.
  (void)SendMessage(message.hWnd, message.uMsg, message.wParam, message.lParam);
  return true;
}

// Fires one timer that is due at `now` (the earliest); false when none is. Its next
// turn counts from now, so a timer that fell behind fires once, not in a burst.
bool FireDueTimer(Clock::time_point now, Clock::time_point notAfter) {
  auto& timers = Loop().timers;
  const auto earliest =
      std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
  if (earliest == timers.end() || earliest->due > notAfter) return false;
  earliest->due = now + earliest->interval;
  const WindowHandle hWnd = earliest->hWnd;
  const std::uintptr_t id = earliest->id;
  (void)SendMessage(hWnd, kWmTimer, id, 0);
  return true;
}

// Runs one deferred work whose earliest time has come; false when none has.
bool RunDueDeferred(Clock::time_point now) {
  auto& deferred = Loop().deferred;
  const auto due = std::find_if(deferred.begin(), deferred.end(), [&](const Deferred& d) { return d.earliest <= now; });
  if (due == deferred.end()) return false;
  const std::function<void()> work = std::move(due->work);
  deferred.erase(due);
  try {
    work();
  } catch (...) {
    // Like a source: a failing work must not end the loop.
  }
  return true;
}

// Milliseconds until the next timer is due or deferred work must run (rounded up), -1
// when there is neither.
int MillisecondsToNextTimer(Clock::time_point now) {
  std::optional<Clock::time_point> next;
  for (const Timer& t : Loop().timers) next = next ? std::min(*next, t.due) : t.due;
  for (const Deferred& d : Loop().deferred) next = next ? std::min(*next, d.latest) : d.latest;
  if (!next) return -1;
  if (*next <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
  return static_cast<int>(std::min<long long>(wait, INT_MAX));
}

void RunSource(const std::shared_ptr<std::function<void()>>& onReadable) noexcept {
  try {
    (*onReadable)();
  } catch (...) {
    // A failing source must not end the loop; its next readiness tries again.
  }
}

bool IsSourceRegistered(int fd, const std::shared_ptr<std::function<void()>>& onReadable) {
  const auto& sources = Loop().sources;
  return std::any_of(sources.begin(), sources.end(),
                     [&](const Source& s) { return s.fd == fd && s.onReadable == onReadable; });
}

// Waits up to `timeoutMs` (-1: without end) for the sources, then runs those that can be read.
void WaitForEvents(int timeoutMs) {
  const std::vector<Source> sources = Loop().sources;
  std::vector<pollfd> fds;
  fds.reserve(sources.size());
  for (const Source& source : sources) fds.push_back({source.fd, POLLIN, 0});
  const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready <= 0) return;  // timeout, or a signal: the loop looks again
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    if (IsSourceRegistered(sources[i].fd, sources[i].onReadable)) RunSource(sources[i].onReadable);
  }
}

}  // namespace

namespace posix {

void ForgetTimersOf(WindowHandle hWnd) {
  auto& timers = Loop().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hWnd == hWnd; }),
               timers.end());
}

void AddEventSource(int fd, std::function<void()> onReadable) {
  RemoveEventSource(fd);
  Loop().sources.push_back({fd, std::make_shared<std::function<void()>>(std::move(onReadable))});
}

void RemoveEventSource(int fd) {
  auto& sources = Loop().sources;
  sources.erase(std::remove_if(sources.begin(), sources.end(), [&](const Source& s) { return s.fd == fd; }),
                sources.end());
}

void RunOnceBetween(int key, Clock::time_point earliest, Clock::time_point latest, std::function<void()> work) {
  CancelRunOnce(key);
  Loop().deferred.push_back({key, earliest, std::max(earliest, latest), std::move(work)});
}

void CancelRunOnce(int key) {
  auto& deferred = Loop().deferred;
  deferred.erase(std::remove_if(deferred.begin(), deferred.end(), [&](const Deferred& d) { return d.key == key; }),
                 deferred.end());
}

}  // namespace posix

bool PostMessage(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  // 0 posts a message of the thread, which reaches no window.
  if (hWnd != 0 && posix::FindLocalWindow(hWnd) == nullptr) return false;
  Loop().queue.push_back({hWnd, uMsg, wParam, lParam});
  return true;
}

bool SetTimer(WindowHandle hWnd, std::uintptr_t id, uint32_t intervalMs) {
  if (posix::FindLocalWindow(hWnd) == nullptr) return false;
  const std::chrono::milliseconds interval = std::max(std::chrono::milliseconds(intervalMs), kMinimumInterval);
  const Clock::time_point due = Clock::now() + interval;
  if (Timer* timer = FindTimer(hWnd, id)) {
    *timer = {hWnd, id, interval, due};
  } else {
    Loop().timers.push_back({hWnd, id, interval, due});
  }
  return true;
}

bool KillTimer(WindowHandle hWnd, std::uintptr_t id) {
  const Timer* timer = FindTimer(hWnd, id);
  if (timer == nullptr) return false;
  auto& timers = Loop().timers;
  timers.erase(timers.begin() + (timer - timers.data()));
  return true;
}

void PostQuitMessage(int32_t exitCode) { Loop().quitCode = exitCode; }

int32_t RunMessageLoop() {
  for (;;) {
    if (DispatchPosted()) continue;
    if (const std::optional<int32_t> code = std::exchange(Loop().quitCode, std::nullopt)) return *code;
    const Clock::time_point now = Clock::now();
    if (RunDueDeferred(now)) continue;
    if (FireDueTimer(now, now)) {
      // A timer whose handler takes longer than its interval is due again at once: input
      // and signals are looked at between its turns all the same. Otherwise the wait for
      // the next timer looks at them: no second poll per tick.
      if (MillisecondsToNextTimer(Clock::now()) == 0) WaitForEvents(0);
      continue;
    }
    WaitForEvents(MillisecondsToNextTimer(Clock::now()));
  }
}

void PumpMessages() {
  // What is pending now, not what the handlers add, so a handler that posts again
  // cannot keep the pump from returning.
  for (std::size_t pending = Loop().queue.size(); pending > 0 && DispatchPosted(); --pending) {
  }
  const Clock::time_point now = Clock::now();
  for (std::size_t deferred = Loop().deferred.size(); deferred > 0 && RunDueDeferred(now); --deferred) {
  }
  std::size_t timers = Loop().timers.size();
  while (timers-- > 0 && FireDueTimer(Clock::now(), now)) {
  }
  const std::vector<Source> sources = Loop().sources;
  for (const Source& source : sources) {
    if (IsSourceRegistered(source.fd, source.onReadable)) RunSource(source.onReadable);
  }
}

}  // namespace vlm::platform
