#pragma once
// A symbolic link to a file, made with the system's own call (the Windows build's
// std::filesystem cannot make one).
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace vlm::test {

// True when `link` now points at `target`; otherwise `error` says why.
inline bool MakeFileLink(const std::string& target, const std::string& link, std::string& error) {
#ifdef _WIN32
  // 2: SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, so no administrator is needed.
  if (::CreateSymbolicLinkA(link.c_str(), target.c_str(), 2) != 0) return true;
  error = "CreateSymbolicLink error " + std::to_string(::GetLastError());
  return false;
#else
  if (::symlink(target.c_str(), link.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
#endif
}

}  // namespace vlm::test
