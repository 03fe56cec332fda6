/*
 * Tells whether a path is an existing read-only file; a missing path, a failed attribute query or
 * a folder all give false.
 */
#include "platform/win32/file_read_only.h"

#include <windows.h>

namespace vlm::platform::win32 {

bool IsReadOnlyFile(const char* path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace vlm::platform::win32
