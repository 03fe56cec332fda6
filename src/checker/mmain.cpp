#include "checker/mmain.h"

#include <exception>
#include <string>

#include "checker/fproc.h"
#include "common/app_error.h"
#include "common/kor_common.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/termination_request.h"

namespace vlm::MMain {

int32_t Main() {
  platform::unique_instance instance;
  if (!platform::ClaimSingleInstance(kInstanceName, instance)) {
    // Said, not silent: someone starting it by hand must learn why nothing happens.
    platform::WriteError(KorCommon::ProgramName() + ": " + kAlreadyRunning + "\n");
    return 0;
  }
  try {
    Fproc form(DefaultClock(), platform::CommandLineArgs(), platform::WriteError);
    // The session's end, a kill or Ctrl-C unload the form as closing it does.
    (void)platform::CloseOnTerminationRequest(form.hWnd());
    return platform::RunMessageLoop();
  } catch (const AppError& e) {
    platform::WriteError(KorCommon::ProgramName() + ": " + std::to_string(e.Number()) + " " + e.Description() + "\n");
  } catch (const std::exception& e) {
    platform::WriteError(KorCommon::ProgramName() + ": " + e.what() + "\n");
  }
  return 1;
}

}  // namespace vlm::MMain
