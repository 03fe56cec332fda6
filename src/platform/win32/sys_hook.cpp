// Global keyboard, mouse and shell notifications on Windows: the hook library
// "SysHook.dll" from the program's own folder, bound at the first call for the whole run.
#include <windows.h>

#include "platform/process.h"
#include "platform/sys_hook.h"
#include "platform/win32/sys_hook_library.h"

namespace vlm::platform {

namespace detail {

void library_traits::close(type h) noexcept {
  const DWORD saved = GetLastError();
  FreeLibrary(reinterpret_cast<HMODULE>(h));
  SetLastError(saved);
}

namespace {
template <typename Fn>
Fn Export(const unique_library& library, const char* name) {
  if (!library) return nullptr;
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library.get()), name)));
}
}  // namespace

SysHookLibrary::SysHookLibrary(const std::string& folder) {
  // With a full path the loader looks nowhere else; without a folder nothing is loaded,
  // as a bare name would be searched for.
  if (!folder.empty()) {
    std::string path = folder;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    library_.reset(reinterpret_cast<std::intptr_t>(LoadLibraryA((path + kSysHookFileName).c_str())));
  }
  setHandle_ = Export<SetHandleFn>(library_, "SetHandle");
  startKeyboard_ = Export<StartFn>(library_, "Start_KeybHook");
  stopKeyboard_ = Export<StopFn>(library_, "Stop_KeybHook");
  startMouse_ = Export<StartFn>(library_, "Start_MouseHook");
  stopMouse_ = Export<StopFn>(library_, "Stop_MouseHook");
  startShell_ = Export<StartFn>(library_, "Start_ShellHook");
  stopShell_ = Export<StopFn>(library_, "Stop_ShellHook");
}

void SysHookLibrary::SetHandle(WindowHandle hWnd) const {
  // Window handles are 32-bit numbers on every Windows; the library takes them so.
  if (setHandle_ != nullptr) setHandle_(static_cast<int32_t>(hWnd));
}

}  // namespace detail

namespace {
std::string ProgramFolder() {
  const std::string path = ModulePath();
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

const detail::SysHookLibrary& Library() {
  static const detail::SysHookLibrary library(ProgramFolder());
  return library;
}
}  // namespace

namespace SysHook {

void SetHandle(WindowHandle hWnd) { Library().SetHandle(hWnd); }
bool Start_KeybHook() { return Library().StartKeyboard(); }
void Stop_KeybHook() { Library().StopKeyboard(); }
bool Start_MouseHook() { return Library().StartMouse(); }
void Stop_MouseHook() { Library().StopMouse(); }
bool Start_ShellHook() { return Library().StartShell(); }
void Stop_ShellHook() { Library().StopShell(); }

std::string FailureReason() {
  return Library().Loaded() ? "SysHook.dll caricata, ma Windows ha rifiutato gli hook"
                            : "SysHook.dll non trovata o non caricabile nella cartella del programma";
}

std::optional<uint32_t> MillisecondsSinceInput() {
  LASTINPUTINFO info{};
  info.cbSize = sizeof info;
  if (!GetLastInputInfo(&info)) return std::nullopt;
  return GetTickCount() - info.dwTime;  // unsigned: right across the counter's wrap
}

}  // namespace SysHook

}  // namespace vlm::platform
