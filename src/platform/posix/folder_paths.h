#pragma once
// Folder paths as configured, without creating the folder: for callers that only look
// (a cache that checks whether its folder is still the configured one). Backend-internal.
#include <string>

namespace vlm::platform::posix {

[[nodiscard]] std::string RegistryFolderPath();

}  // namespace vlm::platform::posix
