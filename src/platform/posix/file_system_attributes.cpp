// File attributes kept in permission bits, an extended attribute and the name.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/file_errors.h"

namespace vlm::platform {

namespace {
// Only these bits live in the extended attribute; read-only and folder always come from the mode,
// and hidden is also added for a dot name.
constexpr uint32_t kStoredBits = attr::Hidden | attr::System | attr::Archive;

std::string BaseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.find_last_of('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool IsDotName(const std::string& name) {
  // "." and ".." are excluded, so a folder reached as "x/.." is not hidden by its name.
  return name.size() > 1 && name[0] == '.' && name != "..";
}

// The stored bits, or nothing when the entry never had attributes set.
bool StoredBits(const std::string& path, uint32_t& bits) {
  char text[16] = {};
  // A value too long for the buffer makes the call fail, and it then reads as never set, like a
  // missing attribute.
  const ssize_t n = ::getxattr(path.c_str(), posix::kAttributesXattr, text, sizeof text - 1);
  if (n <= 0) return false;
  uint32_t value = 0;
  // Text that does not start with a decimal number is ignored; bits beyond the stored ones are
  // masked off.
  const auto [end, ec] = std::from_chars(text, text + n, value);
  if (ec != std::errc{}) return false;
  bits = value & kStoredBits;
  return true;
}
}  // namespace

namespace posix {

uint32_t AttributesOf(const std::string& path, const struct stat& st) {
  uint32_t bits = 0;
  const bool folder = S_ISDIR(st.st_mode);
  // A file that never had its attributes set reads like a new Windows file: archive.
  if (!StoredBits(path, bits)) bits = folder ? 0 : attr::Archive;
  if (folder) bits |= attr::Directory;
  if (IsReadOnlyMode(st.st_mode)) bits |= attr::ReadOnly;
  // Hidden is added for a dot name whatever the stored bits say, so clearing hidden on such a name
  // has no effect.
  if (IsDotName(BaseName(path))) bits |= attr::Hidden;
  return bits;
}

}  // namespace posix

int32_t GetAttributes(const std::string& path, uint32_t& attributes) {
  attributes = 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return posix::ErrorForPath(errno, path);
  attributes = posix::AttributesOf(path, st);
  return err::Ok;
}

int32_t SetAttributes(const std::string& path, uint32_t attributes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return posix::ErrorForPath(errno, path);

  const mode_t mode = st.st_mode & 07777;
  // A read-only file gets only the owner write bit, and only while the attribute is written.
  const mode_t writable = posix::IsReadOnlyMode(mode) ? (mode | S_IWUSR) : mode;
  // The extended attribute of a read-only file can be written only once it is writable.
  if (writable != mode && ::chmod(path.c_str(), writable) != 0) return posix::ErrorFromErrno(errno);

  const uint32_t stored = attributes & kStoredBits;
  const std::string text = std::to_string(stored);
  if (::setxattr(path.c_str(), posix::kAttributesXattr, text.data(), text.size(), 0) != 0) {
    // Without extended attributes only hidden and system cannot be kept.
    if (errno != ENOTSUP || (stored & (attr::Hidden | attr::System)) != 0) {
      const int32_t rc = posix::ErrorFromErrno(errno);
      // The original mode is put back on failure, so a read-only file stays read-only.
      if (writable != mode) (void)::chmod(path.c_str(), mode);
      return rc;
    }
  }

  // Without read-only, the owner write bit added above stays, which is how the attribute is
  // cleared; a file that was already writable keeps its mode.
  if ((attributes & attr::ReadOnly) != 0) {
    const mode_t readOnly = mode & static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    if (::chmod(path.c_str(), readOnly) != 0) return posix::ErrorFromErrno(errno);
  }
  return err::Ok;
}

// Makes a file runnable by every class that may read it, when it starts like an ELF program or a
// "#!" script; other content leaves the mode unchanged.
int32_t AllowRunningIfProgram(const std::string& path) {
  File file;
  // Going through OpenFile means a folder, FIFO or device is refused before anything is read.
  if (const int32_t rc = OpenFile(path, Access::Read, Share::ReadWrite, Disposition::OpenExisting, file); rc != 0) {
    return rc;
  }
  std::array<uint8_t, 4> head{};
  size_t got = 0;
  if (const int32_t rc = file.Read(head, got); rc != 0) return rc;
  const bool elf = got == 4 && head == std::array<uint8_t, 4>{0x7F, 'E', 'L', 'F'};
  const bool script = got >= 2 && head[0] == '#' && head[1] == '!';
  if (!elf && !script) return err::Ok;

  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return posix::ErrorForPath(errno, path);
  const mode_t mode = st.st_mode & 07777;
  mode_t runnable = mode;
  // Each class that may read gains execute: mode 0644 becomes 0755.
  if ((mode & S_IRUSR) != 0) runnable |= S_IXUSR;
  if ((mode & S_IRGRP) != 0) runnable |= S_IXGRP;
  if ((mode & S_IROTH) != 0) runnable |= S_IXOTH;
  if (runnable != mode && ::chmod(path.c_str(), runnable) != 0) return posix::ErrorFromErrno(errno);
  return err::Ok;
}

}  // namespace vlm::platform
