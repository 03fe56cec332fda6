#pragma once
// Where the product is installed, as App Paths records it.
#include <string>

namespace vlm {

// The folder of `programFile` registered under the local machine's App Paths, with a
// trailing separator; empty when nothing usable is registered. Never raises.
[[nodiscard]] std::string GetInstallPath(const std::string& programFile);

}  // namespace vlm
