// Deleting, replacing, attributes and folders.
#include <windows.h>
// The interface's own names, not the ANSI/wide macros of <windows.h>.
#undef DeleteFile
#undef ReplaceFile

#include "common/error_numbers.h"
#include "platform/file_attribute_filter.h"
#include "platform/file_system.h"
#include "platform/win32/ansi_wide.h"
#include "platform/win32/file_errors.h"
#include "platform/win32/file_read_only.h"

namespace vlm::platform {

using win32::FileOp;
using win32::LastFileError;

namespace {
constexpr uint32_t kSettableBits = kKnownAttributeBits & ~attr::Directory;
}  // namespace

int32_t DeleteFile(const std::string& path) {
  if (win32::IsReadOnlyFile(path.c_str())) return err::PathFileAccess;
  return ::DeleteFileA(path.c_str()) ? err::Ok : LastFileError(FileOp::Delete);
}

int32_t ReplaceFile(const std::string& source, const std::string& target) {
  if (win32::IsReadOnlyFile(target.c_str())) return err::PathFileAccess;
  // An existing target keeps its attributes and access list; its readers that share
  // deletion do not stand in the way. The attributes are set again as well: not every
  // implementation of the replace carries them over.
  const DWORD kept = ::GetFileAttributesA(target.c_str());
  if (kept != INVALID_FILE_ATTRIBUTES) {
    const std::wstring wideTarget = win32::AnsiToWide(target);
    const std::wstring wideSource = win32::AnsiToWide(source);
    if (::ReplaceFileW(wideTarget.c_str(), wideSource.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr)) {
      (void)::SetFileAttributesA(target.c_str(), kept);
      return err::Ok;
    }
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return LastFileError(FileOp::Delete);
  }
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  return ::MoveFileExA(source.c_str(), target.c_str(), flags) ? err::Ok : LastFileError(FileOp::Delete);
}

int32_t GetAttributes(const std::string& path, uint32_t& attributes) {
  attributes = 0;
  const DWORD found = ::GetFileAttributesA(path.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return LastFileError();
  // FILE_ATTRIBUTE_NORMAL (128) and the bits the product does not know read as absent.
  attributes = found & kKnownAttributeBits;
  return err::Ok;
}

int32_t SetAttributes(const std::string& path, uint32_t attributes) {
  const DWORD wanted = attributes & kSettableBits;
  return ::SetFileAttributesA(path.c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted) ? err::Ok
                                                                                           : LastFileError();
}

int32_t AllowRunningIfProgram(const std::string& /*path*/) { return err::Ok; }

int32_t CreateFolder(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) ? err::Ok : LastFileError();
}

int32_t RemoveFolder(const std::string& path) {
  return ::RemoveDirectoryA(path.c_str()) ? err::Ok : LastFileError();
}

}  // namespace vlm::platform
