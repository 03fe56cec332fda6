// Opening files through the shell, pausing, and the program's surroundings.
#include "common/ansi.h"
#include "common/caught_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/cursor.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace vlm::KorCommon {

namespace {
constexpr std::intptr_t kShellSuccessAbove = 32;
// A short pause between polls of a started program keeps the wait off the processor.
constexpr int32_t kPollPauseMs = 10;
constexpr size_t kModulePathLimit = 255;

// The folder the shell starts documents in.
std::string ShellWorkingFolder() { return platform::kPathSeparator == '\\' ? "C:\\" : "/"; }

int32_t OpenWithoutWaiting(std::intptr_t owner, const std::string& path, std::intptr_t& result) {
  const int32_t rc = platform::ShellOpen(owner, "Open", path, "", ShellWorkingFolder(), result);
  return rc == err::Ok && result > kShellSuccessAbove ? 0 : -1;
}

int32_t OpenAndWait(std::intptr_t owner, const std::string& path, std::intptr_t& result) {
  platform::unique_process process;
  const int32_t rc = platform::ShellOpenProcess(owner, "open", path, result, process);
  if (rc != err::Ok || result == 0) return -1;
  // A document handed to a program that was already running leaves no process to wait for.
  if (!process.valid()) return 0;
  while (true) {
    uint32_t exitCode = 0;
    if (const int32_t status = platform::ProcessExitCode(process, exitCode); status != err::Ok) return status;
    if (exitCode != platform::kStillActive) return 0;
    platform::PumpEvents();
    platform::Sleep(kPollPauseMs);
  }
}
}  // namespace

int32_t LaunchFile(const std::string& path, bool wait, std::intptr_t& owner, std::intptr_t& result) {
  try {
    if (owner == 0) owner = platform::DesktopWindow();
    return wait ? OpenAndWait(owner, path, result) : OpenWithoutWaiting(owner, path, result);
  } catch (...) {
    return CurrentError().number;
  }
}

void SleepMs(int32_t milliseconds) {
  if (milliseconds > 0) platform::Sleep(milliseconds);
}

bool IsDevHost() {
  try {
    std::string module = platform::ModulePath();
    if (module.size() > kModulePathLimit) module.resize(kModulePathLimit);
    if (module.size() < 7) return false;
    const std::string tail = ToUpper(module.substr(module.size() - 7));
    return tail.substr(0, 2) == "VB" && tail.substr(3, 4) == ".EXE";
  } catch (...) {
    return false;
  }
}

void SetBusyPointer(bool busy, std::intptr_t window) { platform::SetBusyCursor(busy, window); }

}  // namespace vlm::KorCommon
