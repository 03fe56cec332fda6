// The directory search: FindFirstFileA / FindNextFileA with the attribute filter of the
// interface.
#include <windows.h>

#include "common/error_numbers.h"
#include "platform/file_attribute_filter.h"
#include "platform/file_system.h"
#include "platform/unique_handle.h"
#include "platform/win32/file_errors.h"

namespace vlm::platform {

namespace {
// Closes a search handle for unique_handle; it saves and restores the last error around FindClose
// so that a caller reading the error after the handle goes out of scope still sees the code of the
// call that failed.
struct find_traits {
  using type = HANDLE;
  static type invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(type h) noexcept {
    const DWORD saved = ::GetLastError();
    ::FindClose(h);
    ::SetLastError(saved);
  }
};
using unique_find = unique_handle<find_traits>;

// Turns one search result into a DirEntry. Attribute bits outside kKnownAttributeBits are dropped,
// and a folder reports size 0. For a file, the high and low 32-bit halves are joined: high 1 and
// low 16 give 4294967312.
DirEntry EntryOf(const WIN32_FIND_DATAA& data) {
  const uint32_t attributes = data.dwFileAttributes & kKnownAttributeBits;
  const bool folder = (attributes & attr::Directory) != 0;
  const uint64_t size = folder ? 0 : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return {data.cFileName, attributes, size};
}
}  // namespace

int32_t FindEntries(const std::string& pattern, uint32_t mask, std::vector<DirEntry>& entries) {
  entries.clear();
  if (pattern.empty()) return err::BadFileName;
  // A folder path ending with the separator lists the folder.
  const char last = pattern.back();
  // For example, "C:\\data\\" becomes "C:\\data\\*" and "C:" becomes "C:*"; any other pattern is
  // searched as given.
  const std::string search = (last == '\\' || last == '/' || last == ':') ? pattern + "*" : pattern;

  WIN32_FIND_DATAA data{};
  unique_find find(::FindFirstFileA(search.c_str(), &data));
  if (!find) {
    const DWORD error = ::GetLastError();
    // These codes mean that nothing matched or that the path is not a folder, so they count as an
    // empty listing that succeeded.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES ||
        error == ERROR_DIRECTORY) {
      return err::Ok;
    }
    return win32::ErrorFromWin32(error);
  }
  std::vector<DirEntry> found;
  // FindFirstFileA has already put the first match in data, so the body runs once before the first
  // FindNextFileA.
  do {
    DirEntry entry = EntryOf(data);
    if (EntryWanted(entry.attributes, mask)) found.push_back(std::move(entry));
  } while (::FindNextFileA(find.get(), &data));
  // ERROR_NO_MORE_FILES is the normal end of the listing. Any other code is a failure partway
  // through, and entries stays empty because matches are collected in found first.
  if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) return win32::ErrorFromWin32(error);
  entries = std::move(found);
  return err::Ok;
}

}  // namespace vlm::platform
