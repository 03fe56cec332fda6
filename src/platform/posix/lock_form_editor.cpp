#include "platform/posix/lock_form_editor.h"

#include <algorithm>

namespace vlm::platform::posix {

void Wipe(std::string& text) {
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

void LockFormEditor::Start(const LockForm& form) {
  Clear();
  secret_ = {form.firstIsSecret, true};
  if (!form.firstIsSecret) fields_[0] = form.firstValue.substr(0, kMaxLength);
  focus_ = fields_[0].empty() ? 0 : 1;
}

bool LockFormEditor::Key(FormKey key, char character) {
  std::string& field = fields_[focus_];
  switch (key) {
    case FormKey::Character:
      // Control characters are no part of a name or a password.
      if (static_cast<unsigned char>(character) >= 0x20 && character != 0x7F && field.size() < kMaxLength) {
        field += character;
      }
      return false;
    case FormKey::Erase:
      if (!field.empty()) {
        field.back() = 0;
        field.pop_back();
      }
      return false;
    case FormKey::ClearField:
      Wipe(field);
      return false;
    case FormKey::NextField:
    case FormKey::PreviousField:
      focus_ = 1 - focus_;
      return false;
    case FormKey::Enter:
      if (focus_ == 0) {
        focus_ = 1;
        return false;
      }
      return true;
  }
  return false;
}

std::string LockFormEditor::Shown(std::size_t field) const {
  const std::string& text = fields_[std::min<std::size_t>(field, 1)];
  return secret_[std::min<std::size_t>(field, 1)] ? std::string(text.size(), '*') : text;
}

void LockFormEditor::Take(LockAnswer& answer) {
  answer.first = fields_[0];
  answer.second = fields_[1];
  Clear();
}

void LockFormEditor::Clear() {
  Wipe(fields_[0]);
  Wipe(fields_[1]);
  focus_ = 0;
}

}  // namespace vlm::platform::posix
