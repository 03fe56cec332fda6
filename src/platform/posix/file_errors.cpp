#include "platform/posix/file_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/error_numbers.h"

namespace vlm::platform::posix {

namespace {
// Run-time numbers with no name in the shared table.
constexpr int32_t kTooManyFiles = 67;
constexpr int32_t kRenameAcrossDrives = 74;

bool ParentFolderExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current folder
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int32_t ErrorFromErrno(int error, FileOp op) {
  switch (error) {
    case 0: return err::Ok;
    case ENOENT: return err::FileNotFound;
    case ENOTDIR:
    case ELOOP: return err::PathNotFound;
    case EAGAIN:
    case ETXTBSY: return op == FileOp::Open ? err::PermissionDenied : err::PathFileAccess;
    case ENAMETOOLONG:
    case EILSEQ: return err::BadFileName;
    case EINVAL: return err::InvalidCall;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::DiskFull;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case EXDEV: return kRenameAcrossDrives;
    case EIO: return err::DeviceIoError;
    case ENOMEM: return err::OutOfMemory;
    // EACCES, EPERM, EROFS, EISDIR, EEXIST, ENOTEMPTY, EBADF, EBUSY and the rest: the
    // generic access error, as Windows reports access denied.
    default: return err::PathFileAccess;
  }
}

int32_t ErrorForPath(int error, const std::string& path, FileOp op) {
  if (error == ENOENT && !ParentFolderExists(path)) return err::PathNotFound;
  return ErrorFromErrno(error, op);
}

}  // namespace vlm::platform::posix
