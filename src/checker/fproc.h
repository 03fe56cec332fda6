#pragma once
// Fproc: the checker's form, a hidden window that owns everything of a run: the command
// channel, the user store, the daily log, the hook control and the one-second timer. Its
// creation is the load handler, Unload (or its end) the unload handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "checker/checker_adapters.h"
#include "checker/checker_loop.h"
#include "checker/shell_log.h"
#include "common/clock.h"
#include "common/mapped_file.h"
#include "hooks/mb_hook.h"
#include "log/crypt_log.h"
#include "platform/window.h"
#include "users/users.h"

namespace vlm {

class Fproc final : public MBHookEvents, public ShellEventSink {
 public:
  static constexpr char kCaption[] = "FProc";
  static constexpr uint32_t kTickMs = 1000;

  // Loads the form: the start-up steps. `arguments` is the program's command line
  // ("debug" keeps the hooks off and the form in the task list); notices that the user
  // should know of go to `notice` once, as one text. Raises AppError when the form's
  // window or the product configuration cannot be had.
  Fproc(const Clock& clock, const std::string& arguments, const std::function<void(const std::string&)>& notice);
  // Unloads when that has not happened yet.
  ~Fproc() override;
  Fproc(const Fproc&) = delete;
  Fproc& operator=(const Fproc&) = delete;

  // Writes one window activity line (called by MShellHook's procedure).
  void ShellEvent(const std::string& sText) override;

  // The hook control's input events reset the idle clock.
  void GlobalKeyPress(int32_t KeyCode) override;
  void GlobalMouseMove(int32_t X, int32_t y, platform::WindowHandle hWnd) override;

  // The shut-down steps, then the message loop ends. Inside a tick it waits for the
  // tick's end.
  void Unload();

  [[nodiscard]] platform::WindowHandle hWnd() const noexcept { return window_.get(); }
  [[nodiscard]] bool Debug() const noexcept { return debug_; }

 private:
  static std::intptr_t FormProc(platform::WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                                std::intptr_t lParam);
  void OnTimer();
  void LaunchLogon() const;
  // What "VelmoranAdm stato" reads, rewritten at every tick.
  void PublishState() noexcept;

  // The watchdog's view of the form's global hooks.
  class HookWatch final : public checker::HookWatchPort {
   public:
    explicit HookWatch(Fproc& form) : form_(form) {}
    [[nodiscard]] std::optional<uint32_t> MillisecondsSinceInput() const override;
    [[nodiscard]] bool Reinstall() override;

   private:
    Fproc& form_;
  };

  const Clock& clock_;
  bool debug_ = false;
  bool unloadPending_ = false;
  bool unloaded_ = false;
  platform::unique_window window_;
  std::unique_ptr<CMappedFile> channel_;
  std::unique_ptr<CUsers> users_;
  std::unique_ptr<CCryptLog> log_;
  std::unique_ptr<checker::MappedChannel> channelPort_;
  std::unique_ptr<checker::UsersStore> storePort_;
  checker::OptSettings settings_;
  std::unique_ptr<checker::ShellEventWriter> shellEvents_;
  std::unique_ptr<checker::ShellLog> shellLog_;
  std::unique_ptr<checker::CheckerLoop> loop_;
  std::unique_ptr<MBHook> hook_;
  HookWatch hookWatch_{*this};
  std::unique_ptr<CMappedFile> stateBlock_;
};

// The logon program's file name in the checker's folder.
[[nodiscard]] std::string LogonProgramName();

}  // namespace vlm
