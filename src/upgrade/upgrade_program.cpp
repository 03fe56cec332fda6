/*
 * Runs the upgrade as a windowed program: opens the window with FMain's layout, drives an FMain
 * built from the system's upgrade parts, the command line and the site address, and turns how the
 * form ended into the exit code.
 */
#include <memory>

#include "common/kor_common.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/upgrade_window.h"
#include "upgrade/fmain.h"

namespace vlm {

int RunUpgradeProgram() {
  std::unique_ptr<platform::UpgradeWindow> window = platform::OpenUpgradeWindow(FMain::Layout());
  if (!window) {
    (void)platform::ShowMessageBox("Impossibile aprire la finestra dell'aggiornamento.", KorCommon::ProgramName(),
                                   platform::mb::Ok | platform::mb::IconExclamation);
    return 3;
  }
  FMain form(*window, SystemUpgradeParts(), platform::CommandLineArgs(), SiteAddress());
  window->Run({[&form] { form.Load(); }, [&form] { form.CmdUpdClick(); }, [&form] { form.Image1Click(); }});
  // Returns 0 when the form did not run or is done; otherwise 1 for a refusal and 2 for any other
  // outcome, beside 3 for a window that never opened.
  if (!form.Ran() || form.Done()) return 0;
  return form.Outcome() == UpgradeOutcome::Refused ? 1 : 2;
}

}  // namespace vlm
