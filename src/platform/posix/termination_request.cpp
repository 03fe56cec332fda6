// Termination signals turned into a close message: the handler only writes one byte to a
// pipe, which the message loop watches; the window's close runs on the loop's thread.
#include "platform/termination_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/event_sources.h"

namespace vlm::platform {

namespace {
constexpr int kRequestSignals[] = {SIGTERM, SIGHUP, SIGINT};

int wakeWrite = -1;
int wakeRead = -1;
std::atomic<WindowHandle> target{0};

void RestoreDefaults() {
  for (int signal : kRequestSignals) ::signal(signal, SIG_DFL);
}

extern "C" void OnRequestSignal(int /*signal*/) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(wakeWrite, &byte, 1);
  errno = saved;
}

void OnWake() {
  char bytes[16];
  bool requested = false;
  while (::read(wakeRead, bytes, sizeof bytes) > 0) requested = true;
  if (!requested) return;
  RestoreDefaults();
  if (const WindowHandle hWnd = target.exchange(0); hWnd != 0) (void)PostMessage(hWnd, kWmClose, 0, 0);
}

bool OpenWakePipe() {
  if (wakeRead >= 0) return true;
  int fds[2];
  if (::pipe(fds) != 0) return false;
  for (int fd : fds) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  wakeRead = fds[0];
  wakeWrite = fds[1];
  posix::AddEventSource(wakeRead, OnWake);
  return true;
}
}  // namespace

bool CloseOnTerminationRequest(WindowHandle hWnd) {
  if (!OpenWakePipe()) return false;
  target = hWnd;
  struct sigaction action {};
  action.sa_handler = OnRequestSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kRequestSignals) {
    if (::sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

}  // namespace vlm::platform
