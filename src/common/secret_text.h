#pragma once
// Typed passwords are wiped as soon as they have served: every byte the string holds is
// overwritten before it is emptied, so no copy lingers in the process's memory.
#include <string>

namespace vlm {

inline void WipeSecret(std::string& secret) noexcept {
  // The whole buffer, tail included: a longer text held before may still lie there.
  secret.resize(secret.capacity());
  volatile char* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = '\0';
  secret.clear();
}

// Wipes its text when it ends, whatever way the scope is left.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string text) noexcept : text_(std::move(text)) {}
  ~SecretText() { WipeSecret(text_); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  [[nodiscard]] const std::string& Text() const noexcept { return text_; }
  // Takes `text` over and wipes the source.
  void TakeFrom(std::string& text) {
    WipeSecret(text_);
    text_ = text;
    WipeSecret(text);
  }

 private:
  std::string text_;
};

}  // namespace vlm
