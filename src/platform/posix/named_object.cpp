#include "platform/posix/named_object.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace vlm::platform::named_object {

namespace {

// Opens `path` as a folder that only this user may change: not a symbolic link, owned by
// the effective user, no rights for group or others. Later work goes through the
// descriptor, so a folder swapped in after the check is never used.
unique_fd OpenPrivate(const std::string& path, int& error) {
  unique_fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0) {
    error = errno;
    return {};
  }
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    error = EACCES;
    return {};
  }
  return fd;
}

// The same, making the folder with mode 0700 when it is missing.
unique_fd MakePrivate(const std::string& path, int& error) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = errno;
    return {};
  }
  return OpenPrivate(path, error);
}

// The user's own folders first; the shared temporary folder only when the user has no
// fit home, where a name taken by another user is refused and so reported.
std::vector<std::pair<std::string, bool>> Candidates() {
  const std::string uid = std::to_string(::geteuid());
  std::vector<std::pair<std::string, bool>> candidates;  // path, made when missing
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    candidates.emplace_back(runtime, false);
  }
  candidates.emplace_back("/run/user/" + uid, false);
  if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
    const std::string cache = std::string(user->pw_dir) + "/.cache";
    (void)::mkdir(cache.c_str(), 0700);
    candidates.emplace_back(cache + "/velmoran-run", true);
  }
  candidates.emplace_back("/tmp/velmoran-" + uid, true);
  return candidates;
}

struct UserFolder {
  std::mutex mutex;
  std::string path;
  unique_fd fd;
};

UserFolder& TheFolder() {
  static UserFolder folder;
  return folder;
}

// The descriptor of the user's folder, -1 with errno set when none is fit.
int FolderFd() {
  int error = 0;
  (void)Folder(error);
  UserFolder& folder = TheFolder();
  const std::lock_guard lock(folder.mutex);
  if (!folder.fd) errno = error;
  return folder.fd ? folder.fd.get() : -1;
}

}  // namespace

void fd_traits::close(type fd) noexcept {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

std::string Folder(int& error) {
  UserFolder& folder = TheFolder();
  const std::lock_guard lock(folder.mutex);
  error = 0;
  if (folder.fd) return folder.path;
  for (const auto& [path, make] : Candidates()) {
    unique_fd fd = make ? MakePrivate(path, error) : OpenPrivate(path, error);
    if (fd) {
      folder.path = path;
      folder.fd = std::move(fd);
      error = 0;
      return folder.path;
    }
  }
  return {};
}

std::string ObjectName(std::string_view kind, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result = "velmoran-" + std::string(kind) + "-";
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
  const int folder = FolderFd();
  if (folder < 0) return {};
  // Non-blocking: a FIFO planted under the name never stalls the open.
  unique_fd fd(::openat(folder, objectName.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR));
  if (!fd) return fd;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    errno = EACCES;
    return {};
  }
  return fd;
}

void Remove(const std::string& objectName) noexcept {
  const int saved = errno;
  try {
    if (const int folder = FolderFd(); folder >= 0) (void)::unlinkat(folder, objectName.c_str(), 0);
  } catch (...) {
    // Out of memory for the folder's name: the name stays, and the next opener finds it stale.
  }
  errno = saved;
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
