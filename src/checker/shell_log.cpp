#include "checker/shell_log.h"

#include "common/datetime.h"

namespace vlm::checker {

void ShellLog::StartShellLog() {
  if (shellLogOn_) return;
  MShellHook::Install(form_, sink_);
  shellLogOn_ = true;
}

void ShellLog::StopShellLog() {
  if (!shellLogOn_) return;
  MShellHook::Remove(form_);
  shellLogOn_ = false;
}

void ShellEventWriter::ShellEvent(const std::string& sText) {
  if (sText.empty()) return;
  const std::string line = "[" + users_.ActiveUsr() + "] " + FormatTime(clock_.Now()) + " " + sText;
  if (line == lastLine_) return;
  (void)log_.Add(line);  // a line that cannot be written is lost
  lastLine_ = line;
}

}  // namespace vlm::checker
