// The one mapping from exceptions to error numbers, and the traps that use it.
#include "common/caught_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/trapped_result.h"

namespace vlm {
namespace {

CaughtError Caught(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    return CurrentError();
  }
  return {0, "nothing raised"};
}

TEST(CaughtErrorTest, EveryKindOfExceptionHasOneNumberAndText) {
  const struct {
    const char* what;
    std::function<void()> raise;
    int32_t number;
    std::string description;
  } cases[] = {
      {"AppError", [] { throw AppError(53, "Test", "File non trovato qui"); }, 53, "File non trovato qui"},
      {"AppError with the table's text", [] { Raise(err::PathNotFound); }, 76, "Impossibile trovare il percorso"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, 7, "Memoria esaurita"},
      {"length_error", [] { (void)std::vector<int>().reserve(std::vector<int>().max_size() + 1); }, 7,
       "Memoria esaurita"},
      {"another standard exception", [] { throw std::out_of_range("fuori"); }, 5, "fuori"},
      {"something else", [] { throw 42; }, 5, "Chiamata di routine o argomento non validi"},
  };
  for (const auto& c : cases) {
    const CaughtError caught = Caught(c.raise);
    EXPECT_EQ(caught.number, c.number) << c.what;
    EXPECT_EQ(caught.description, c.description) << c.what;
    EXPECT_EQ(TrappedResult([&] { c.raise(); return 0; }), c.number) << c.what;
  }
}

}  // namespace
}  // namespace vlm
