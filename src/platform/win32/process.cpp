// Processes on Windows: the program's own file and command line, named mutexes for the
// single instance, the shell and CreateProcessA for the programs it starts.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/process_detail.h"
#include "platform/window.h"

namespace vlm::platform {

namespace {
HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t FromHandle(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

void CloseKeepingLastError(std::intptr_t h) noexcept {
  const DWORD saved = GetLastError();
  CloseHandle(AsHandle(h));
  SetLastError(saved);
}
}  // namespace

std::intptr_t instance_traits::invalid() noexcept { return 0; }
void instance_traits::close(type h) noexcept { CloseKeepingLastError(h); }
std::intptr_t process_traits::invalid() noexcept { return 0; }
void process_traits::close(type h) noexcept { CloseKeepingLastError(h); }

std::string ExecutableFileName(const std::string& baseName) { return baseName + ".exe"; }

std::string ModulePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // truncated: try a larger buffer
  }
}

std::string CommandLineArgs() { return ArgumentsAfterProgramName(GetCommandLineA()); }

void SetArguments(int /*argc*/, char** /*argv*/) {}

void SetEnvironment(const std::string& name, const std::string& value) {
  // _putenv_s updates the runtime's copy (getenv) and the process environment that
  // started programs inherit; an empty value removes the variable.
  (void)_putenv_s(name.c_str(), value.c_str());
}

InstanceClaim ClaimSingleInstance(const std::string& name, unique_instance& guard, int32_t& error) {
  error = 0;
  SetLastError(0);
  unique_instance mutex(FromHandle(CreateMutexA(nullptr, FALSE, name.c_str())));
  if (!mutex) {
    // A name that cannot be opened (an object of another kind or of more rights) is told.
    error = static_cast<int32_t>(GetLastError());
    return InstanceClaim::Failed;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) return InstanceClaim::Running;
  guard = std::move(mutex);
  return InstanceClaim::Claimed;
}

bool HoldInstance(const std::string& name, unique_instance& guard) {
  // The mutex lives while any holder keeps a handle; an existing one is simply held too.
  unique_instance mutex(FromHandle(CreateMutexA(nullptr, FALSE, name.c_str())));
  if (!mutex) return false;
  guard = std::move(mutex);
  return true;
}

bool InstanceRunning(const std::string& name) {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (mutex == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // held by a process of more rights
  CloseHandle(mutex);
  return true;
}

void AllowStartedProgramForeground() { (void)AllowSetForegroundWindow(ASFW_ANY); }

std::intptr_t DesktopWindow() { return FromHandle(GetDesktopWindow()); }

int32_t ShellOpen(std::intptr_t owner, const std::string& verb, const std::string& path,
                  const std::string& parameters, const std::string& folder, std::intptr_t& shellResult) {
  HINSTANCE instance = ShellExecuteA(reinterpret_cast<HWND>(owner), verb.c_str(), path.c_str(),
                                     parameters.c_str(), folder.c_str(), SW_SHOWNORMAL);
  shellResult = reinterpret_cast<std::intptr_t>(instance);
  return shellResult > 32 ? 0 : static_cast<int32_t>(shellResult);
}

int32_t ShellOpenProcess(std::intptr_t owner, const std::string& verb, const std::string& path,
                         std::intptr_t& result, unique_process& process) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
  info.hwnd = reinterpret_cast<HWND>(owner);
  info.lpVerb = verb.c_str();
  info.lpFile = path.c_str();
  info.lpParameters = "";
  info.lpDirectory = "";
  info.nShow = SW_SHOWNORMAL;
  const BOOL ok = ShellExecuteExA(&info);
  result = ok;
  if (!ok) return static_cast<int32_t>(GetLastError());
  process.reset(FromHandle(info.hProcess));
  return 0;
}

int32_t ProcessExitCode(const unique_process& process, uint32_t& exitCode) {
  DWORD code = 0;
  if (!GetExitCodeProcess(AsHandle(process.get()), &code)) {
    exitCode = 0;
    return static_cast<int32_t>(GetLastError());
  }
  exitCode = code;
  return 0;
}

namespace {
// CreateProcessA of `program` with `args`; `show` is the window state (STARTF_USESHOWWINDOW)
// or -1 for the program's own choice.
int32_t Start(const std::string& program, const std::vector<std::string>& args, DWORD creationFlags, int show,
              unique_process& process) {
  std::string commandLine = BuildWindowsCommandLine(program, args);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (show >= 0) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
  }
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr, nullptr,
                      &startup, &info)) {
    return static_cast<int32_t>(GetLastError());
  }
  CloseHandle(info.hThread);
  process.reset(FromHandle(info.hProcess));
  return 0;
}
}  // namespace

int32_t StartHidden(const std::string& program, const std::vector<std::string>& args, unique_process& process) {
  return Start(program, args, CREATE_NO_WINDOW, -1, process);
}

int32_t StartMinimized(const std::string& program, unique_process& process) {
  return Start(program, {}, 0, SW_SHOWMINIMIZED, process);
}

uint32_t ProcessId(const unique_process& process) {
  return process ? static_cast<uint32_t>(GetProcessId(AsHandle(process.get()))) : 0;
}

bool WaitProcess(const unique_process& process, uint32_t timeoutMs, uint32_t& exitCode) {
  if (WaitForSingleObject(AsHandle(process.get()), timeoutMs) != WAIT_OBJECT_0) return false;
  return ProcessExitCode(process, exitCode) == 0;
}

bool KillProcess(const unique_process& process) { return TerminateProcess(AsHandle(process.get()), 1) != 0; }

void Sleep(int32_t milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

void PumpEvents() {
  PumpMessages();
  detail::RunInstalledEventPump();
}

}  // namespace vlm::platform
