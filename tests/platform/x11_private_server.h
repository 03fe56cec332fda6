#pragma once
// An X server of the test's own, which it can take away (POSIX builds only).
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vlm::test {

class PrivateServer {
 public:
  explicit PrivateServer(const std::string& screen = "800x600x24") {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      // No other inherited descriptors: the test framework's status pipe held open by a
      // server that outlives a failed check would make the framework wait forever.
      for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
        if (fd != pipeFds[1]) ::close(fd);
      }
      const std::string fd = std::to_string(pipeFds[1]);
      // The server picks a free display number and writes it to the pipe when ready. It
      // never resets: a reset when a probing client leaves drops the next one's connection.
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The number, then a line end.
    std::string number;
    char c = 0;
    while (pid_ > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~PrivateServer() { Stop(); }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  // Empty when the server did not come up.
  [[nodiscard]] const std::string& Display() const { return display_; }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace vlm::test

#endif
