/*
 * Maps Win32 error codes to the file interface's run-time error numbers by a linear search of one
 * fixed table. Several codes share one number, and any code absent from the table becomes
 * PathFileAccess. Sharing, lock and user-mapped-file violations carry a marker instead of a
 * number, and the operation the caller names resolves it.
 */
#include "platform/win32/file_errors.h"

#include <windows.h>

#include <array>

#include "common/error_numbers.h"

namespace vlm::platform::win32 {

namespace {
// Run-time numbers with no name in the shared table.
constexpr int32_t kTooManyFiles = 67;
constexpr int32_t kDeviceUnavailable = 68;
constexpr int32_t kDiskNotReady = 71;
constexpr int32_t kRenameAcrossDrives = 74;
// Stands for "70 when opening, 75 when deleting or replacing".
constexpr int32_t kSharing = -1;

// One table row: a Win32 code and the number it becomes, or kSharing when the result depends on
// the operation.
struct Mapping {
  DWORD code;
  int32_t number;
};

// Each code appears once, so the first match is the only match.
constexpr std::array kTable{
    Mapping{ERROR_FILE_NOT_FOUND, err::FileNotFound},
    Mapping{ERROR_PATH_NOT_FOUND, err::PathNotFound},
    Mapping{ERROR_BAD_PATHNAME, err::PathNotFound},
    Mapping{ERROR_BAD_NETPATH, err::PathNotFound},
    Mapping{ERROR_BAD_NET_NAME, err::PathNotFound},
    Mapping{ERROR_DIRECTORY, err::PathNotFound},
    Mapping{ERROR_TOO_MANY_OPEN_FILES, kTooManyFiles},
    Mapping{ERROR_ACCESS_DENIED, err::PathFileAccess},
    Mapping{ERROR_FILE_EXISTS, err::PathFileAccess},
    Mapping{ERROR_ALREADY_EXISTS, err::PathFileAccess},
    Mapping{ERROR_DIR_NOT_EMPTY, err::PathFileAccess},
    Mapping{ERROR_CURRENT_DIRECTORY, err::PathFileAccess},
    Mapping{ERROR_INVALID_HANDLE, err::BadFileName},
    Mapping{ERROR_INVALID_NAME, err::BadFileName},
    Mapping{ERROR_FILENAME_EXCED_RANGE, err::BadFileName},
    Mapping{ERROR_NOT_ENOUGH_MEMORY, err::OutOfMemory},
    Mapping{ERROR_OUTOFMEMORY, err::OutOfMemory},
    Mapping{ERROR_INVALID_DRIVE, kDeviceUnavailable},
    Mapping{ERROR_NOT_SAME_DEVICE, kRenameAcrossDrives},
    Mapping{ERROR_WRITE_PROTECT, err::PermissionDenied},
    Mapping{ERROR_NOT_READY, kDiskNotReady},
    Mapping{ERROR_CRC, err::DeviceIoError},
    Mapping{ERROR_GEN_FAILURE, err::DeviceIoError},
    Mapping{ERROR_IO_DEVICE, err::DeviceIoError},
    Mapping{ERROR_SHARING_VIOLATION, kSharing},
    Mapping{ERROR_LOCK_VIOLATION, kSharing},
    Mapping{ERROR_USER_MAPPED_FILE, kSharing},
    Mapping{ERROR_HANDLE_EOF, err::InputPastEnd},
    Mapping{ERROR_HANDLE_DISK_FULL, err::DiskFull},
    Mapping{ERROR_DISK_FULL, err::DiskFull},
    Mapping{ERROR_INVALID_PARAMETER, err::InvalidCall},
    Mapping{ERROR_NEGATIVE_SEEK, err::InvalidCall},
};
}  // namespace

int32_t ErrorFromWin32(unsigned long code, FileOp op) {
  // Checked first, so a code read after a successful call yields Ok rather than the fallback.
  if (code == ERROR_SUCCESS) return err::Ok;
  for (const Mapping& m : kTable) {
    if (m.code != code) continue;
    // For example, ERROR_LOCK_VIOLATION gives PermissionDenied for FileOp::Open and PathFileAccess
    // for Delete or Other.
    if (m.number != kSharing) return m.number;
    return op == FileOp::Open ? err::PermissionDenied : err::PathFileAccess;
  }
  return err::PathFileAccess;
}

// Reads GetLastError at once, so it must be called straight after the failing call, before
// anything else can change the last error.
int32_t LastFileError(FileOp op) { return ErrorFromWin32(::GetLastError(), op); }

}  // namespace vlm::platform::win32
