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
//
// The package's folders (POSIX only; a Windows installation keeps everything beside the
// programs): the product configuration where none lies beside the programs,
// VELMORAN_PACKAGE_CONFIG_DIR, default /etc/velmoran; the machine's registry entries that
// the package writes (the local machine root read beneath the user's own file),
// VELMORAN_MACHINE_REGISTRY_DIR, default /etc/velmoran/registry. Neither is created.
#include <string>

namespace vlm::platform {

// The system folder, without a trailing separator (as GetSystemDirectoryA gives it).
[[nodiscard]] std::string SystemFolder();
// The Windows folder, without a trailing separator.
[[nodiscard]] std::string WindowsFolder();
// The folder of an installed package's configuration, without a trailing separator; empty
// where there is none (Windows).
[[nodiscard]] std::string PackageConfigFolder();
#ifndef _WIN32
// The folder of the POSIX registry files.
[[nodiscard]] std::string RegistryFolder();
// The folder of the machine-wide registry files a package installs.
[[nodiscard]] std::string MachineRegistryFolder();
#endif

}  // namespace vlm::platform
