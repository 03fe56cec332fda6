#include "platform/file_identity.h"

#include <windows.h>

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "platform/win32/file_errors.h"

namespace vlm::platform {

namespace {
struct FileId {
  DWORD volume = 0, high = 0, low = 0;
};

// 0 with `found` false for a missing file; the error number when it cannot be examined.
// Opened without access rights, so other openers' sharing modes do not stand in the way.
int32_t Identify(const std::string& path, FileId& id, bool& found) {
  found = false;
  unique_file_handle h(reinterpret_cast<std::intptr_t>(
      ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
  if (!h.valid()) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return err::Ok;
    return win32::ErrorFromWin32(code, win32::FileOp::Open);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(reinterpret_cast<HANDLE>(h.get()), &info)) return win32::LastFileError();
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  found = true;
  return err::Ok;
}
}  // namespace

int32_t SameFile(const std::string& first, const std::string& second, bool& same) {
  same = false;
  FileId a, b;
  bool foundA = false, foundB = false;
  if (const int32_t rc = Identify(first, a, foundA); rc != err::Ok) return rc;
  if (const int32_t rc = Identify(second, b, foundB); rc != err::Ok) return rc;
  same = foundA && foundB && a.volume == b.volume && a.high == b.high && a.low == b.low;
  return err::Ok;
}

}  // namespace vlm::platform
