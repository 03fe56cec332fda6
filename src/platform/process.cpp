#include <mutex>
#include <utility>

#include "platform/process.h"
#include "platform/process_detail.h"

namespace vlm::platform {

namespace {
std::mutex& PumpMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<void()>& InstalledPump() {
  static std::function<void()> pump;
  return pump;
}
}  // namespace

void SetEventPump(std::function<void()> pump) {
  const std::lock_guard lock(PumpMutex());
  InstalledPump() = std::move(pump);
}

namespace detail {
void RunInstalledEventPump() noexcept {
  std::function<void()> pump;
  {
    // Copied so that a pump may replace itself while it runs.
    const std::lock_guard lock(PumpMutex());
    pump = InstalledPump();
  }
  if (!pump) return;
  try {
    pump();
  } catch (...) {
    // The pump runs inside window and cipher loops that cannot take an error.
  }
}
}  // namespace detail

}  // namespace vlm::platform
