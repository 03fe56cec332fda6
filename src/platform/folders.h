#pragma once
// The system folders the product keeps its files in.
//
// Windows: GetSystemDirectoryA and GetWindowsDirectoryA.
// POSIX: configurable by environment, with defaults that need no root rights:
//   system folder   VELMORAN_SYSTEM_DIR   default $XDG_DATA_HOME/velmoran/system32
//   Windows folder  VELMORAN_WINDOWS_DIR  default $XDG_DATA_HOME/velmoran/windows
//   registry folder VELMORAN_REGISTRY_DIR default $XDG_CONFIG_HOME/velmoran/registry
// ($XDG_DATA_HOME defaults to ~/.local/share, $XDG_CONFIG_HOME to ~/.config). The
// folders are created on first use.
#include <string>

namespace vlm::platform {

// The system folder, without a trailing separator (as GetSystemDirectoryA gives it).
[[nodiscard]] std::string SystemFolder();
// The Windows folder, without a trailing separator.
[[nodiscard]] std::string WindowsFolder();
#ifndef _WIN32
// The folder of the POSIX registry files.
[[nodiscard]] std::string RegistryFolder();
#endif

}  // namespace vlm::platform
