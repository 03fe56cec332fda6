#pragma once
// Most operations trap every error of their own work and return its run-time number
// instead of raising it: they run that work through TrappedResult.
#include <cstdint>

#include "common/caught_error.h"

namespace vlm {

// `work` returns 0 or an error number; what it raises becomes the error's number.
template <typename Work>
[[nodiscard]] int32_t TrappedResult(Work&& work) {
  try {
    return work();
  } catch (...) {
    return CurrentError().number;
  }
}

}  // namespace vlm
