/*
 * Rethrows the exception being handled inside a nested try, so one list of catch clauses maps
 * every kind to a number and description.
 */
#include "common/caught_error.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "common/app_error.h"
#include "common/error_numbers.h"

namespace vlm {

CaughtError CurrentError() noexcept {
  // The outer try catches a failure while building the result, such as copying what(), and reports
  // 7 with an empty text.
  try {
    try {
      // With no exception being handled, this rethrow calls std::terminate.
      throw;
    } catch (const AppError& e) {
      return {e.Number(), e.Description()};
    } catch (const std::bad_alloc&) {
      return {err::OutOfMemory, err::Description(err::OutOfMemory)};
    } catch (const std::length_error&) {
      return {err::OutOfMemory, err::Description(err::OutOfMemory)};
    } catch (const std::exception& e) {
      return {err::InvalidCall, e.what()};
    } catch (...) {
      return {err::InvalidCall, err::Description(err::InvalidCall)};
    }
  } catch (...) {
    // Building the description itself failed.
    return {err::OutOfMemory, {}};
  }
}

}  // namespace vlm
