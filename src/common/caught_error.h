#pragma once
// The one mapping from an exception to the run-time error number it stands for, used
// wherever an operation catches the errors of its own work and reports a number:
//   AppError                             its own number and description
//   std::bad_alloc, std::length_error    7, out of memory (a size beyond what fits)
//   any other std::exception             5, with the exception's text
//   anything else                        5
#include <cstdint>
#include <string>

namespace vlm {

struct CaughtError {
  int32_t number;
  std::string description;
};

// The exception being handled. Call only inside a catch block.
[[nodiscard]] CaughtError CurrentError() noexcept;

}  // namespace vlm
