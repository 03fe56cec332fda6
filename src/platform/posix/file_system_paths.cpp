// Deleting, replacing and folders, honouring the sharing marks of other openers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/file_errors.h"
#include "platform/posix/file_share_locks.h"

namespace vlm::platform {

using posix::ErrorForPath;
using posix::ErrorFromErrno;
using posix::FileOp;

namespace {

// 0 when the file at `path` may be deleted or replaced as Windows would allow it: it
// exists (when `mustExist`), is no folder, is not read-only and no opener refuses deletion.
int32_t CheckRemovable(const std::string& path, bool mustExist) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT && !mustExist) return err::Ok;
    return ErrorForPath(errno, path, FileOp::Delete);
  }
  if (S_ISDIR(st.st_mode)) return err::PathFileAccess;
  if (S_ISREG(st.st_mode) && posix::IsReadOnlyMode(st.st_mode)) return err::PathFileAccess;
  return posix::CheckDeletable(path);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in `folder` durable, as a write-through move is.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}
}  // namespace

int32_t DeleteFile(const std::string& path) {
  if (const int32_t rc = CheckRemovable(path, true); rc != err::Ok) return rc;
  return ::unlink(path.c_str()) != 0 ? ErrorForPath(errno, path, FileOp::Delete) : err::Ok;
}

int32_t ReplaceFile(const std::string& source, const std::string& target) {
  if (const int32_t rc = CheckRemovable(source, true); rc != err::Ok) return rc;
  if (const int32_t rc = CheckRemovable(target, false); rc != err::Ok) return rc;
  // The replacement takes the rights and owner of what it replaces, as a replace on
  // Windows keeps the file's access list; an owner that cannot be given stays the writer.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (::chmod(source.c_str(), st.st_mode & 07777) != 0) return ErrorForPath(errno, source);
    (void)::chown(source.c_str(), st.st_uid, st.st_gid);
  }
  if (::rename(source.c_str(), target.c_str()) != 0) return ErrorForPath(errno, source, FileOp::Delete);
  SyncFolder(FolderOf(target));
  return err::Ok;
}

int32_t CreateFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) != 0 ? ErrorForPath(errno, path) : err::Ok;
}

int32_t RemoveFolder(const std::string& path) {
  return ::rmdir(path.c_str()) != 0 ? ErrorForPath(errno, path) : err::Ok;
}

}  // namespace vlm::platform
