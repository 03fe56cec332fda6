#pragma once
// Keeps the audit entries of one test instead of sending them to the system's log.
#include <string>
#include <vector>

#include "common/audit.h"

namespace vlm::test {

class AuditRecorder final : public audit::Sink {
 public:
  AuditRecorder() : scope_(*this) {}
  void Write(const audit::Entry& entry) noexcept override { entries.push_back(entry); }

  // The texts of the entries with number `id`, in order.
  [[nodiscard]] std::vector<std::string> Texts(audit::EventId id) const {
    std::vector<std::string> texts;
    for (const audit::Entry& entry : entries) {
      if (entry.id == id) texts.push_back(entry.text);
    }
    return texts;
  }

  std::vector<audit::Entry> entries;

 private:
  audit::ScopedSink scope_;
};

}  // namespace vlm::test
