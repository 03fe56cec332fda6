#include "logon/logon_events.h"

#include "checker/mopt.h"
#include "common/app_error.h"
#include "common/datetime.h"
#include "log/crypt_log.h"

namespace vlm::logon {

namespace {
// Settings that cannot be read (the checker records that) cost the lock screen no event:
// it keeps its days as it does where the setting is missing.
int32_t DaysToKeep() {
  try {
    return MOpt::MaxDaysLog();
  } catch (const AppError& e) {
    if (e.Number() != MOpt::kUnreadableSettings) throw;
    return 0;
  }
}
}  // namespace

void RecordEvent(const Clock& clock, const std::string& user, const std::string& text) {
  try {
    CCryptLog log(CCryptLog::Setup{&clock, nullptr});
    if (log.Constructor(MOpt::LogFolder(), DaysToKeep()) != 0) return;
    (void)log.Add("[" + user + "] " + FormatTime(clock.Now()) + " " + text);
  } catch (...) {
    // The event is lost; the logon is not.
  }
}

}  // namespace vlm::logon
