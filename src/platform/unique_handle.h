#pragma once
// One move-only owner per kind of operating-system handle. Each kind supplies a traits
// type with the native representation, its invalid value and a close that keeps the
// thread's last error (errno / GetLastError) as it was, so a failure can be reported
// after the handles of the failed operation were released.
#include <cstdint>
#include <utility>

namespace vlm::platform {

template <typename Traits>
class unique_handle {
 public:
  using pointer = typename Traits::type;

  unique_handle() noexcept : h_(Traits::invalid()) {}
  explicit unique_handle(pointer h) noexcept : h_(h) {}
  ~unique_handle() { reset(); }

  unique_handle(const unique_handle&) = delete;
  unique_handle& operator=(const unique_handle&) = delete;
  unique_handle(unique_handle&& other) noexcept : h_(other.release()) {}
  unique_handle& operator=(unique_handle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  [[nodiscard]] pointer get() const noexcept { return h_; }
  [[nodiscard]] bool valid() const noexcept { return h_ != Traits::invalid(); }
  explicit operator bool() const noexcept { return valid(); }

  [[nodiscard]] pointer release() noexcept { return std::exchange(h_, Traits::invalid()); }
  void reset(pointer h = Traits::invalid()) noexcept {
    pointer old = std::exchange(h_, h);
    if (old != Traits::invalid()) Traits::close(old);
  }

 private:
  pointer h_;
};

}  // namespace vlm::platform
