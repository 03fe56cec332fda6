#pragma once
// The exit code of the failure a piece of the administration program ends with (Ok when
// it ends normally).
#include <functional>

#include "admin/adm_failure.h"

namespace vlm::adm {

inline Exit FailureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const AdmFailure& failure) {
    return failure.Code();
  }
  return Exit::Ok;
}

}  // namespace vlm::adm
