#pragma once
// Shared by the process backends: the pump that SetEventPump installed.
namespace vlm::platform::detail {

// Runs the installed event pump, if any. Never throws.
void RunInstalledEventPump() noexcept;

}  // namespace vlm::platform::detail
