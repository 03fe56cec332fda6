#include "common/app_error.h"

#include <gtest/gtest.h>

#include "common/error_numbers.h"

namespace vlm {
namespace {

TEST(AppError, CarriesNumberSourceAndDescription) {
  try {
    throw AppError(-4, "VelmoranCk.VBError", "");
  } catch (const AppError& e) {
    EXPECT_EQ(e.Number(), -4);
    EXPECT_EQ(e.Source(), "VelmoranCk.VBError");
    EXPECT_EQ(e.Description(), err::Description(-4));
  }
}

TEST(AppError, RaiseUsesTheTableText) {
  try {
    Raise(err::TypeMismatch, "src");
    FAIL() << "Raise returned";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Number(), 13);
    EXPECT_EQ(e.Description(), "Tipo non corrispondente");
    EXPECT_STREQ(e.what(), "Tipo non corrispondente");
  }
}

}  // namespace
}  // namespace vlm
