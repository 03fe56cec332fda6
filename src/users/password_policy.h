#pragma once
// The rules every program of the product applies to a password a person chooses.
#include <cstddef>

namespace vlm {

// The shortest password the product accepts.
inline constexpr std::size_t kMinPasswordLength = 8;

}  // namespace vlm
