#pragma once
// Whether two paths name one file: other spellings, letter case on Windows, links and
// hard links included. The cipher uses it to refuse writing a file over its own input.
#include <cstdint>
#include <string>

namespace vlm::platform {

// `same` is true when both paths exist and name the same file, false when they name
// different files or either is missing. Result: 0, or the error number when an
// existing file cannot be examined.
[[nodiscard]] int32_t SameFile(const std::string& first, const std::string& second, bool& same);

}  // namespace vlm::platform
