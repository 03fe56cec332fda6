#pragma once
// The run-time error number a call raises (0 when it raises nothing).
#include <cstdint>

#include "common/app_error.h"

namespace vlm::test {

template <typename Call>
[[nodiscard]] int32_t RaisedBy(Call&& call) {
  try {
    (void)call();
  } catch (const AppError& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace vlm::test
