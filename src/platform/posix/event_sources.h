#pragma once
// File descriptors that the POSIX message loop watches besides its queue and timers (the
// X server connection). The loop calls `onReadable` on its own thread whenever the
// descriptor can be read, and also once per PumpMessages, so a source can drain what its
// library already buffered.
#include <functional>

namespace vlm::platform::posix {

void AddEventSource(int fd, std::function<void()> onReadable);
void RemoveEventSource(int fd);

}  // namespace vlm::platform::posix
