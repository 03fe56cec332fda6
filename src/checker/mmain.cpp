#include "checker/mmain.h"

#include <exception>
#include <string>

#include "checker/fproc.h"
#include "common/app_error.h"
#include "common/audit.h"
#include "common/kor_common.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/termination_request.h"

namespace vlm::MMain {

int32_t Main() {
  platform::unique_instance instance;
  int32_t error = 0;
  switch (platform::ClaimSingleInstance(kInstanceName, instance, error)) {
    case platform::InstanceClaim::Claimed:
      break;
    case platform::InstanceClaim::Running:
      // Said, not silent: someone starting it by hand must learn why nothing happens.
      platform::WriteError(KorCommon::ProgramName() + ": " + kAlreadyRunning + "\n");
      return 0;
    case platform::InstanceClaim::Failed:
      audit::Record(audit::CheckerStartFailed(kInstanceUnavailable, error));
      platform::WriteError(KorCommon::ProgramName() + ": " + kInstanceUnavailable + " (errore " +
                           std::to_string(error) + ").\n");
      return 1;
  }
  try {
    Fproc form(DefaultClock(), platform::CommandLineArgs(), platform::WriteError);
    // The session's end, a kill or Ctrl-C unload the form as closing it does.
    (void)platform::CloseOnTerminationRequest(form.hWnd());
    audit::Record(audit::CheckerStarted(form.Debug()));
    return platform::RunMessageLoop();
  } catch (const AppError& e) {
    // A GUI program's standard error reaches nobody on Windows: the event log does.
    audit::Record(audit::CheckerStartFailed(e.Description(), e.Number()));
    platform::WriteError(KorCommon::ProgramName() + ": " + std::to_string(e.Number()) + " " + e.Description() + "\n");
  } catch (const std::exception& e) {
    audit::Record(audit::CheckerStartFailed(e.what(), 0));
    platform::WriteError(KorCommon::ProgramName() + ": " + e.what() + "\n");
  }
  return 1;
}

}  // namespace vlm::MMain
