#pragma once
// Windows file-name wildcards on POSIX names: '*' stands for any run of characters, '?'
// for one character, and a mask ending in ".*" also matches the name without an
// extension ("*.*" matches every name, "Log.*" matches "Log"). Case-sensitive.
#include <string_view>

namespace vlm::platform::posix {

[[nodiscard]] bool MatchesFileMask(std::string_view mask, std::string_view name);

}  // namespace vlm::platform::posix
