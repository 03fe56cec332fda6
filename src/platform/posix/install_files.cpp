// Installer file steps on POSIX: lstat, rename without replacing, statvfs.
#include "platform/install_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "platform/posix/file_errors.h"
#include "platform/posix/file_share_locks.h"

namespace vlm::platform {

using posix::ErrorForPath;
using posix::FileOp;

int32_t KindOfEntry(const std::string& path, EntryKind& kind) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    kind = EntryKind::Missing;
    return errno == ENOENT ? err::Ok : ErrorForPath(errno, path);
  }
  if (S_ISLNK(st.st_mode)) {
    kind = EntryKind::Link;
  } else if (S_ISREG(st.st_mode)) {
    kind = EntryKind::File;
  } else {
    kind = EntryKind::Other;
  }
  return err::Ok;
}

int32_t MoveEntry(const std::string& from, const std::string& to) {
  EntryKind kind = EntryKind::Missing;
  if (const int32_t rc = KindOfEntry(from, kind); rc != err::Ok) return rc;
  if (kind == EntryKind::Missing) return err::FileNotFound;
  // Only a regular file can carry the product's sharing marks; asking opens it.
  if (kind == EntryKind::File) {
    if (const int32_t rc = posix::CheckDeletable(from); rc != err::Ok) return rc;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    return errno == EEXIST ? err::FileAlreadyExists : ErrorForPath(errno, from, FileOp::Delete);
  }
  return err::Ok;
}

int32_t RemoveEntry(const std::string& path) {
  EntryKind kind = EntryKind::Missing;
  if (const int32_t rc = KindOfEntry(path, kind); rc != err::Ok) return rc;
  switch (kind) {
    case EntryKind::Missing: return err::FileNotFound;
    case EntryKind::Link: return ::unlink(path.c_str()) != 0 ? ErrorForPath(errno, path, FileOp::Delete) : err::Ok;
    case EntryKind::File: return DeleteFile(path);
    case EntryKind::Other: return err::PathFileAccess;
  }
  return err::PathFileAccess;
}

int32_t FreeDiskBytes(const std::string& folder, uint64_t& bytes) {
  struct statvfs st {};
  bytes = 0;
  if (::statvfs(folder.c_str(), &st) != 0) return ErrorForPath(errno, folder);
  bytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
  return err::Ok;
}

}  // namespace vlm::platform
