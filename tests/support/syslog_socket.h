#pragma once
// A private syslog socket for one test: the product's programs started while it lives
// send their events there (VLM_SYSLOG_SOCKET) instead of to the machine's log, and the
// test reads them back. POSIX only.
#ifndef _WIN32
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace vlm::test {

class SyslogSocket {
 public:
  explicit SyslogSocket(const TempDir& dir) : path_(dir / "syslog.sock"), env_(platform::kSyslogSocketVariable, path_) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    ::unlink(path_.c_str());
    // A path the address cannot hold whole would bind a shortened name nobody sends to.
    bound_ = fd_ >= 0 && path_.size() < sizeof address.sun_path &&
             ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~SyslogSocket() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  SyslogSocket(const SyslogSocket&) = delete;
  SyslogSocket& operator=(const SyslogSocket&) = delete;

  [[nodiscard]] bool Bound() const { return bound_; }

  // Every message that has arrived so far (and since the last call), waiting at most
  // `waitMs` for the first.
  std::vector<std::string> Messages(int waitMs = 0) {
    std::vector<std::string> messages;
    pollfd ready{fd_, POLLIN, 0};
    while (::poll(&ready, 1, messages.empty() ? waitMs : 0) > 0) {
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0) break;
      messages.emplace_back(buffer, static_cast<size_t>(n));
    }
    received_.insert(received_.end(), messages.begin(), messages.end());
    return messages;
  }

  // All messages received through Messages so far.
  [[nodiscard]] const std::vector<std::string>& Received() const { return received_; }

  // True once some received message contains `part` (reading what has come meanwhile).
  bool Has(const std::string& part) {
    (void)Messages();
    for (const std::string& message : received_) {
      if (message.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::string path_;
  ScopedEnv env_;
  int fd_ = -1;
  bool bound_ = false;
  std::vector<std::string> received_;
};

}  // namespace vlm::test
#endif
