#include "common/app_error.h"

#include "common/error_numbers.h"

namespace vlm {

namespace {
std::string DescriptionOrTable(int32_t number, std::string description) {
  return description.empty() ? err::Description(number) : std::move(description);
}
}  // namespace

AppError::AppError(int32_t number, std::string source, std::string description)
    : std::runtime_error(DescriptionOrTable(number, description)),
      number_(number),
      source_(std::move(source)),
      description_(DescriptionOrTable(number, std::move(description))) {}

void Raise(int32_t number, const std::string& source) { throw AppError(number, source); }

}  // namespace vlm
