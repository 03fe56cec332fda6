#include "logon/logon_events.h"

#include "checker/mopt.h"
#include "common/datetime.h"
#include "log/crypt_log.h"

namespace vlm::logon {

void RecordEvent(const Clock& clock, const std::string& user, const std::string& text) {
  try {
    CCryptLog log(CCryptLog::Setup{&clock, nullptr});
    if (log.Constructor(MOpt::LogFolder(), MOpt::MaxDaysLog()) != 0) return;
    (void)log.Add("[" + user + "] " + FormatTime(clock.Now()) + " " + text);
  } catch (...) {
    // The event is lost; the logon is not.
  }
}

}  // namespace vlm::logon
