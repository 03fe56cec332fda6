// Events to syslog(3) with facility authpriv, or to the socket a test names.
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/ansi.h"
#include "platform/event_log.h"

namespace vlm::platform {

namespace {
// "<PRI>Mmm dd hh:mm:ss Velmoran[pid]: text", one datagram, as syslog(3) sends it.
int32_t SendToSocket(const char* path, int priority, const std::string& text) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating zero must fit in sun_path; a longer path returns ENAMETOOLONG
  // before any socket is opened.
  if (std::strlen(path) >= sizeof address.sun_path) return ENAMETOOLONG;
  std::strcpy(address.sun_path, path);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  (void)std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
  // The priority is facility plus severity: with Linux headers an Error is 80 | 3, giving "<83>".
  // The stamp is local time.
  const std::string message = "<" + std::to_string(priority) + ">" + stamp + " " + kEventSource + "[" +
                              std::to_string(::getpid()) + "]: " + text;
  const ssize_t sent = ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                                sizeof address);
  // errno is read before close, which could otherwise overwrite it.
  const int32_t rc = sent < 0 ? errno : 0;
  ::close(fd);
  return rc;
}
}  // namespace

// Every level other than Error and Warning is logged as info.
int SyslogPriority(EventLevel level) {
  switch (level) {
    case EventLevel::Error:
      return LOG_AUTHPRIV | LOG_ERR;
    case EventLevel::Warning:
      return LOG_AUTHPRIV | LOG_WARNING;
    default:
      return LOG_AUTHPRIV | LOG_INFO;
  }
}

int32_t ReportSystemEvent(EventLevel level, uint32_t /*eventId*/, const std::string& text) {
  const std::string utf8 = AnsiToUtf8(text);
  const int priority = SyslogPriority(level);
  // An empty value counts as unset, so the event goes to syslog.
  if (const char* socketPath = std::getenv(kSyslogSocketVariable); socketPath != nullptr && *socketPath != '\0') {
    return SendToSocket(socketPath, priority, utf8);
  }
  ::openlog(kEventSource, LOG_PID, LOG_AUTHPRIV);
  ::syslog(priority, "%s", utf8.c_str());
  // syslog(3) reports no failure, so this path always returns 0.
  return 0;
}

}  // namespace vlm::platform
