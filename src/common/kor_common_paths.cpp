// Path texts: their parts, the trailing separator, the parent, the system folders.
#include "common/ansi.h"
#include "common/caught_error.h"
#include "common/kor_common.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/message_box.h"

namespace vlm::KorCommon {

namespace {
constexpr char kSep = platform::kPathSeparator;

enum Part : int32_t { kName = 1, kExtension = 2, kBaseName = 3, kFolder = 4 };

// The caller must pass a non-empty path, which PathInfo's trim check ensures. "C:\dir\" names no
// file and gives "", and "a\b.txt" gives "b.txt".
std::string NameOf(const std::string& path) {
  if (path.back() == kSep) return {};
  const auto sep = path.rfind(kSep);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// "a\b\" gives "a\b", "\x.txt" gives "\", and "x.txt", which has no separator, gives "".
std::string FolderOf(const std::string& path) {
  const auto sep = path.rfind(kSep);
  if (sep == std::string::npos) return {};
  if (sep == path.size() - 1) return path.substr(0, sep);
  // A name right under a leading separator lives in the root.
  return sep == 0 ? std::string(1, kSep) : path.substr(0, sep);
}

// The extension is whatever follows the last dot of the name: "a.tar.gz" gives "gz" and base
// "a.tar". "file." has an empty extension, so its base name keeps the dot.
std::string PathPart(const std::string& path, int32_t part) {
  const std::string name = NameOf(path);
  const auto dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  switch (part) {
    case kName: return name;
    case kExtension: return extension;
    case kBaseName: return extension.empty() ? name : name.substr(0, dot);
    default: return FolderOf(path);
  }
}

void ShowBox(const std::string& text, const std::string& titleSuffix, uint32_t style) noexcept {
  try {
    (void)platform::ShowMessageBox(text, ProgramName() + titleSuffix, style);
  } catch (...) {
    // Nothing more can be told when telling fails.
  }
}
}  // namespace

std::string PathInfo(const std::string& path, int32_t part) {
  try {
    const std::string trimmed = Trim(path);
    // Part 0 returns the empty text without any message, unlike other values outside 1 to 4.
    if (trimmed.empty() || part == 0) return {};
    if (part < kName || part > kFolder) {
      ShowBox("Parametro BackInfo sconosciuto", "-PathInfo", platform::mb::Ok | platform::mb::IconCritical);
      return {};
    }
    return PathPart(trimmed, part);
  } catch (...) {
    ShowBox(CurrentError().description, "-KorCommon.PathInfo", platform::mb::Ok);
    return {};
  }
}

std::string AddBackslash(const std::string& path, bool /*flag*/) {
  // An empty path stays empty instead of becoming the root.
  if (path.empty() || path.back() == kSep) return path;
  return path + kSep;
}

std::string ParentPath(const std::string& path, bool /*flag*/) {
  const std::string folder = AddBackslash(path);
  // The empty text and a lone separator are returned as they are.
  if (folder.size() < 2) return folder;
  // The search starts before the trailing separator. "C:\a\b" becomes "C:\a\b\", and the separator
  // after "a" gives "C:\a\". "C:\" finds none and stays "C:\".
  const auto sep = folder.rfind(kSep, folder.size() - 2);
  return sep == std::string::npos ? folder : folder.substr(0, sep + 1);
}

std::string SystemDir() { return AddBackslash(platform::SystemFolder()); }

std::string WindowsDir() { return AddBackslash(Trim(platform::WindowsFolder())); }

}  // namespace vlm::KorCommon
