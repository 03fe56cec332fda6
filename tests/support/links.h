#pragma once
// Symbolic links (a junction's kin on Windows) for the tests of walks that must never go
// through one.
#include <string>

#ifdef _WIN32
#include <windows.h>
#undef DeleteFile  // the platform's own, not the Windows macro
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vlm::test {

// Makes `link` point at `target` (a folder when `folder`); true when the file system now
// holds a link there.
inline bool MakeLink(const std::string& target, const std::string& link, bool folder) {
#ifdef _WIN32
  const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;  // unprivileged create
  (void)CreateSymbolicLinkA(link.c_str(), target.c_str(), flags);
  const DWORD attributes = GetFileAttributesA(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  (void)folder;
  return ::symlink(target.c_str(), link.c_str()) == 0;
#endif
}

// Whether `path` itself (not what it points at) is a link.
inline bool IsLink(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
#endif
}

}  // namespace vlm::test
