#pragma once
// File descriptors that the POSIX message loop watches besides its queue and timers (the
// X server connection). The loop calls `onReadable` on its own thread whenever the
// descriptor can be read, and also once per PumpMessages, so a source can drain what its
// library already buffered.
#include <chrono>
#include <functional>

namespace vlm::platform::posix {

void AddEventSource(int fd, std::function<void()> onReadable);
void RemoveEventSource(int fd);

// Work the loop runs once on its own thread: at its first turn at or after `earliest`,
// and by `latest` at the latest, so it shares a wake-up with the loop's other work (a
// window timer) when one falls in between. It runs before the timers that are due at
// the same turn. A new call with the same `key` replaces the work not yet run.
void RunOnceBetween(int key, std::chrono::steady_clock::time_point earliest,
                    std::chrono::steady_clock::time_point latest, std::function<void()> work);
void CancelRunOnce(int key);

}  // namespace vlm::platform::posix
