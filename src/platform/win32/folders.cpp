#include "platform/folders.h"

#include <windows.h>

#include <vector>

namespace vlm::platform {

namespace {
// Calls a GetXxxDirectoryA-style function, growing the buffer when the folder is longer.
template <typename Getter>
std::string AskFolder(Getter getter) {
  std::vector<char> buffer(MAX_PATH + 1);
  UINT length = getter(buffer.data(), static_cast<UINT>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = getter(buffer.data(), static_cast<UINT>(buffer.size()));
  }
  if (length == 0 || length >= buffer.size()) return {};
  return std::string(buffer.data(), length);
}
}  // namespace

std::string SystemFolder() { return AskFolder(::GetSystemDirectoryA); }

std::string WindowsFolder() { return AskFolder(::GetWindowsDirectoryA); }

// The installer puts the configuration beside the programs.
std::string PackageConfigFolder() { return {}; }

}  // namespace vlm::platform
