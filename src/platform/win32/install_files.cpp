// Installer file steps on Windows: attributes with reparse points, MoveFileEx without
// replacing, GetDiskFreeSpaceEx.
#include "platform/install_files.h"

#include <windows.h>
#undef DeleteFile

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "platform/win32/file_errors.h"

namespace vlm::platform {

using win32::FileOp;
using win32::LastFileError;

int32_t KindOfEntry(const std::string& path, EntryKind& kind) {
  const DWORD found = ::GetFileAttributesA(path.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) {
    kind = EntryKind::Missing;
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? err::Ok : LastFileError();
  }
  if ((found & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    kind = EntryKind::Link;
  } else if ((found & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    kind = EntryKind::Other;
  } else {
    kind = EntryKind::File;
  }
  return err::Ok;
}

int32_t MoveEntry(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target refuses; a reparse point moves
  // as itself.
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return err::Ok;
  const DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return err::FileAlreadyExists;
  return win32::ErrorFromWin32(code, FileOp::Delete);
}

int32_t RemoveEntry(const std::string& path) {
  EntryKind kind = EntryKind::Missing;
  if (const int32_t rc = KindOfEntry(path, kind); rc != err::Ok) return rc;
  switch (kind) {
    case EntryKind::Missing: return err::FileNotFound;
    // A file link goes with DeleteFile, a folder link with RemoveDirectory; neither
    // touches the target.
    case EntryKind::Link:
      if (::DeleteFileA(path.c_str()) || ::RemoveDirectoryA(path.c_str())) return err::Ok;
      return LastFileError(FileOp::Delete);
    case EntryKind::File: return DeleteFile(path);
    case EntryKind::Other: return err::PathFileAccess;
  }
  return err::PathFileAccess;
}

int32_t FreeDiskBytes(const std::string& folder, uint64_t& bytes) {
  ULARGE_INTEGER available{};
  bytes = 0;
  if (!::GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return LastFileError();
  bytes = available.QuadPart;
  return err::Ok;
}

}  // namespace vlm::platform
