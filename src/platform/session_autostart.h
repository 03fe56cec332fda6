#pragma once
// Starting a program with the user's desktop session, beside the machine's Run value of
// the registry (which the product's account store writes).
//
// Windows: the Run value is what starts programs at logon; there is no second entry, and
// these functions do nothing.
// POSIX: the Run value of the registry file starts nothing by itself, so the entry is an
// XDG autostart file, $XDG_CONFIG_HOME/autostart/<name>.desktop ($XDG_CONFIG_HOME defaults
// to ~/.config), which desktop sessions honour and which needs no root rights.
#include <cstdint>
#include <optional>
#include <string>

namespace vlm::platform {

// True where a session entry exists besides the Run value (POSIX).
[[nodiscard]] bool HasSessionAutostart();

// Writes the entry `name` that starts `program` (full path, no arguments), described to
// the user as `title`. 0, or the file system's error number.
[[nodiscard]] int32_t SetSessionAutostart(const std::string& name, const std::string& title,
                                          const std::string& program);

// Removes the entry `name`; 0 also when there is none.
[[nodiscard]] int32_t RemoveSessionAutostart(const std::string& name);

// The file of the entry `name` when it exists.
[[nodiscard]] std::optional<std::string> SessionAutostartFile(const std::string& name);

}  // namespace vlm::platform
