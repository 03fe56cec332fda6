#pragma once
// The system's tool that registers component servers (COM libraries and controls).
#include <string>

namespace vlm::platform {

// Windows: regsvr32.exe of the system folder, by full path, so that no program of the
// same name in the working folder or on the search path is started in its place.
// POSIX: no such tool; the empty text.
[[nodiscard]] std::string RegistrationToolPath();

}  // namespace vlm::platform
