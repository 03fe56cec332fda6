#pragma once
// The one exception type of the product: what an operation raises to its caller instead
// of returning a result. It carries the run-time error number, the source (the program
// or class that raised it) and the description.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vlm {

class AppError : public std::runtime_error {
 public:
  // An empty description takes the table's text for the number.
  AppError(int32_t number, std::string source, std::string description = {});

  [[nodiscard]] int32_t Number() const noexcept { return number_; }
  [[nodiscard]] const std::string& Source() const noexcept { return source_; }
  [[nodiscard]] const std::string& Description() const noexcept { return description_; }

 private:
  int32_t number_;
  std::string source_;
  std::string description_;
};

// Raises the run-time error `number` with the table's description.
[[noreturn]] void Raise(int32_t number, const std::string& source = {});

}  // namespace vlm
