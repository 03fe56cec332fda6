#include "platform/posix/named_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vlm::platform::named_object {

void fd_traits::close(type fd) noexcept {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

std::string ObjectName(std::string_view kind, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result = "/velmoran-" + std::to_string(::geteuid()) + "-" + std::string(kind) + "-";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '_' || byte == '.';
    if (plain) {
      result += c;
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 0xF];
    }
  }
  return result;
}

unique_fd Open(const std::string& objectName, int flags) {
  unique_fd fd(::shm_open(objectName.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!fd) return fd;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return {};
  if (info.st_uid != ::geteuid()) {
    errno = EACCES;
    return {};
  }
  return fd;
}

bool StillNamed(int fd, const std::string& objectName) {
  const unique_fd current = Open(objectName, O_RDONLY);
  struct stat mine {};
  struct stat named {};
  return current && ::fstat(fd, &mine) == 0 && ::fstat(current.get(), &named) == 0 && mine.st_dev == named.st_dev &&
         mine.st_ino == named.st_ino;
}

unique_fd OpenLocked(const std::string& objectName, int operation) {
  for (;;) {
    unique_fd fd = Open(objectName, O_RDWR | O_CREAT);
    if (!fd) return fd;
    int rc;
    do {
      rc = ::flock(fd.get(), operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return {};
    if (StillNamed(fd.get(), objectName)) return fd;
  }
}

}  // namespace vlm::platform::named_object
