// Velmoran: the logon program that the activity checker starts to lock an idle
// workstation; it ends when a person has logged on, or, when the store could not take that
// logon, once the logon is written there.
#include <memory>
#include <optional>
#include <string>

#include "common/audit.h"
#include "logon/logon_events.h"
#include "common/kor_common.h"
#include "logon/logon_program.h"
#include "platform/console.h"
#include "platform/lock_screen.h"
#include "platform/own_program_file.h"
#include "platform/process.h"
#include "users/store_hand_over.h"

int main(int argc, char** argv) {
  vlm::platform::SetArguments(argc, argv);
  // While it runs, the program's file cannot be replaced (on POSIX as on Windows).
  (void)vlm::platform::HoldOwnProgramFile();
  // The checker starts the program again at every idle tick: a second start ends at once.
  vlm::platform::unique_instance instance;
  int32_t error = 0;
  switch (vlm::platform::ClaimSingleInstance(vlm::logon::kLogonInstance, instance, error)) {
    case vlm::platform::InstanceClaim::Claimed:
      break;
    case vlm::platform::InstanceClaim::Running:
      return 0;
    case vlm::platform::InstanceClaim::Failed:
      vlm::audit::Record(vlm::audit::LockStartFailed(vlm::logon::kLogonInstanceUnavailable, error));
      vlm::platform::WriteError(vlm::KorCommon::ProgramName() + ": " + vlm::logon::kLogonInstanceUnavailable +
                                " (errore " + std::to_string(error) + ").\n");
      return 1;
  }
  std::unique_ptr<vlm::platform::LockScreen> screen = vlm::platform::OpenLockScreen();
  if (!screen) return 1;
  vlm::audit::Record(vlm::audit::LockStarted());

  vlm::logon::StoreWay way;
  way.setup.clock = &vlm::DefaultClock();
  way.openChannel = vlm::OpenCommandChannel;
  way.pause = [](int32_t ms) { vlm::platform::Sleep(ms); };
  const vlm::logon::LogonStore store(way);

  vlm::logon::LogonEnvironment env;
  env.screen = screen.get();
  env.clock = &vlm::DefaultClock();
  env.pause = way.pause;
  env.store = &store;
  env.handOverTimeoutMs = way.handOverTimeoutMs;
  env.recordEvent = [](const std::string& user, const std::string& text) {
    vlm::logon::RecordEvent(vlm::DefaultClock(), user, text);
  };
  std::optional<vlm::logon::UnrecordedLogon> unrecorded;
  const vlm::logon::LogonEnd end = vlm::logon::RunLogon(env, unrecorded);
  if (!unrecorded) return end == vlm::logon::LogonEnd::Unlocked ? 0 : 1;

  // The workstation is unlocked: the window goes, and the name is free for the next lock,
  // while this process writes the logon down once the store takes it.
  screen.reset();
  instance.reset();
  vlm::logon::LateRecordRules late;
  late.store = &store;
  late.pause = way.pause;
  (void)vlm::logon::RecordLogonLater(*unrecorded, late);
  return 0;
}
