#pragma once
// The two fields of a lock form as the X server surface edits them: typed characters,
// erasing, moving between the fields and submitting. Kept apart from the drawing so
// the keyboard's rules can be tested without a display.
#include <array>
#include <cstddef>
#include <string>

#include "platform/lock_screen.h"

namespace vlm::platform::posix {

enum class FormKey { Character, Erase, ClearField, NextField, PreviousField, Enter };

class LockFormEditor {
 public:
  // A field never grows past this many characters (the Windows dialog's limit too).
  static constexpr std::size_t kMaxLength = 127;

  LockFormEditor() = default;
  ~LockFormEditor() { Clear(); }
  LockFormEditor(const LockFormEditor&) = delete;
  LockFormEditor& operator=(const LockFormEditor&) = delete;

  // Starts a form: the first field holds the form's first value (nothing when secret),
  // the second is empty; the focus is on the first field, or on the second when the
  // first already has its value.
  void Start(const LockForm& form);
  // One key; true when it submitted the form (the answer is then taken with Take).
  bool Key(FormKey key, char character = 0);
  // Focus on a field (a click on it).
  void Focus(std::size_t field) { focus_ = field < 2 ? field : focus_; }

  [[nodiscard]] std::size_t Focused() const { return focus_; }
  // The field as the surface shows it: secrets as one '*' per character.
  [[nodiscard]] std::string Shown(std::size_t field) const;
  // Hands the fields over and wipes them.
  void Take(LockAnswer& answer);
  // Wipes both fields (their characters overwritten, not just forgotten).
  void Clear();

 private:
  std::array<std::string, 2> fields_;
  std::array<bool, 2> secret_{false, true};
  std::size_t focus_ = 0;
};

// Overwrites a text's characters before it is emptied, so a secret does not linger in
// memory that is freed.
void Wipe(std::string& text);

}  // namespace vlm::platform::posix
