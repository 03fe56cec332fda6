#pragma once
// A lock screen that answers from a script and keeps every form and message it was given.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/lock_screen.h"

namespace vlm::test {

class FakeLockScreen final : public platform::LockScreen {
 public:
  // The next answer; nothing makes the surface end there.
  void Answer(std::string first, std::string second) { answers_.push_back(platform::LockAnswer{first, second}); }
  void Vanish() { answers_.push_back(std::nullopt); }

  bool Ask(const platform::LockForm& form, platform::LockAnswer& answer) override {
    if (onAsk) onAsk(forms.size());
    forms.push_back(form);
    if (answers_.empty() || !answers_.front()) {
      if (!answers_.empty()) answers_.pop_front();
      return false;
    }
    answer = *answers_.front();
    answers_.pop_front();
    return true;
  }
  void Show(const std::string& title, const std::string& message) override {
    shown.push_back(message);
    (void)title;
  }

  // The message of every form asked, in order.
  [[nodiscard]] std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const platform::LockForm& form : forms) messages.push_back(form.message);
    return messages;
  }

  // Whether each form's message was shown as an error, in order.
  [[nodiscard]] std::vector<bool> Errors() const {
    std::vector<bool> errors;
    for (const platform::LockForm& form : forms) errors.push_back(form.messageIsError);
    return errors;
  }

  // Runs before each form with the number of forms asked before it.
  std::function<void(size_t)> onAsk;
  std::vector<platform::LockForm> forms;
  std::vector<std::string> shown;

 private:
  std::deque<std::optional<platform::LockAnswer>> answers_;
};

}  // namespace vlm::test
