#pragma once
// The shared procedures catch every error of their own work and report its run-time
// number; this turns the exception being handled into that number and its text.
#include <cstdint>
#include <string>

namespace vlm::KorCommon::detail {

struct CaughtError {
  int32_t number;
  std::string description;
};

// Call only inside a catch block.
[[nodiscard]] CaughtError CurrentError() noexcept;

}  // namespace vlm::KorCommon::detail
