// Whether files and folders exist, making folder paths, deleting and wiping files.
#include <algorithm>
#include <vector>

#include "common/ansi.h"
#include "common/caught_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/file_system.h"

namespace vlm::KorCommon {

namespace {
constexpr char kSep = platform::kPathSeparator;
// Drive letters and "\\server\share" forms exist only where the separator is '\'.
constexpr bool kWindowsPaths = kSep == '\\';
constexpr size_t kWipeChunk = 64 * 1024;

// Whether the directory search finds anything for `pattern`; 0 or the error number.
int32_t SearchFinds(const std::string& pattern, uint32_t mask, bool& found) {
  std::vector<platform::DirEntry> entries;
  const int32_t rc = platform::FindEntries(pattern, mask, entries);
  found = !entries.empty();
  return rc;
}

// Server paths: every folder that ends before a separator, starting with the one after
// server, share and first folder; a last component without a separator is not made.
std::vector<std::string> ServerFolders(const std::string& path, size_t doubleSep) {
  std::vector<std::string> folders;
  size_t sep = doubleSep + 1;
  for (int skipped = 0; skipped < 3 && sep != std::string::npos; ++skipped) sep = path.find(kSep, sep + 1);
  for (; sep != std::string::npos; sep = path.find(kSep, sep + 1)) folders.push_back(path.substr(0, sep));
  return folders;
}

// Local paths: every folder from the root down; a path without a drive starts at the root
// of the current drive (of the file system on POSIX).
std::vector<std::string> LocalFolders(const std::string& path) {
  std::string rest = AddBackslash(path);
  if (!rest.empty() && rest.front() == kSep) rest.erase(0, 1);
  std::vector<std::string> components;
  for (size_t start = 0, sep; (sep = rest.find(kSep, start)) != std::string::npos; start = sep + 1) {
    components.push_back(rest.substr(start, sep - start));
  }
  std::string folder;
  size_t first = 0;
  if (kWindowsPaths && !components.empty() && components[0].find(':') != std::string::npos) {
    folder = components[0];
    first = 1;
  }
  std::vector<std::string> folders;
  for (size_t i = first; i < components.size(); ++i) {
    if (components[i].empty()) continue;  // doubled separators name no folder
    folder += kSep + components[i];
    folders.push_back(folder);
  }
  return folders;
}

std::vector<std::string> FoldersToMake(const std::string& path) {
  if (kWindowsPaths) {
    if (const auto doubleSep = path.find("\\\\"); doubleSep != std::string::npos) {
      return ServerFolders(path, doubleSep);
    }
  }
  return LocalFolders(path);
}

int32_t ZeroFill(platform::File& file, int64_t length) {
  const std::vector<uint8_t> zeros(kWipeChunk, 0);
  if (const int32_t rc = file.Seek(0); rc != err::Ok) return rc;
  for (int64_t left = length; left > 0;) {
    const size_t chunk = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kWipeChunk)));
    if (const int32_t rc = file.Write(std::span(zeros.data(), chunk)); rc != err::Ok) return rc;
    left -= static_cast<int64_t>(chunk);
  }
  // Each pass must reach the disk, or the next one only rewrites the cache.
  return file.Flush();
}

// True when `path` itself is a symbolic link or junction.
bool NamesALink(const std::string& path) {
  std::vector<platform::DirEntry> entries;
  const uint32_t mask = platform::attr::Hidden | platform::attr::System | platform::attr::Directory;
  return platform::FindEntries(path, mask, entries) == err::Ok && entries.size() == 1 &&
         (entries.front().attributes & platform::attr::ReparsePoint) != 0;
}

int32_t Wipe(const std::string& path, int32_t passes) {
  platform::File file;
  // The zeros go into the named file only: a link put in its place is refused, never followed.
  int32_t rc = platform::OpenFileItself(path, platform::Access::Write, platform::Share::ReadWrite, file);
  if (rc != err::Ok) return rc;
  int64_t length = 0;
  rc = file.Length(length);
  for (int32_t pass = 0; rc == err::Ok && pass < passes; ++pass) rc = ZeroFill(file, length);
  file.Close();
  return rc;
}
}  // namespace

bool FileExists(const std::string& path) {
  try {
    if (IsBlank(path)) return false;
    bool found = false;
    return SearchFinds(path, platform::attr::Hidden | platform::attr::System, found) == err::Ok && found;
  } catch (...) {
    return false;
  }
}

int32_t DirMissing(const std::string& folder) {
  try {
    bool found = false;
    const uint32_t mask = platform::attr::Directory | platform::attr::Hidden | platform::attr::System;
    if (SearchFinds(folder, mask, found) != err::Ok) return 2;
    return found ? 0 : 1;
  } catch (...) {
    return 2;
  }
}

int32_t MakePath(const std::string& folder) {
  try {
    const uint32_t mask = platform::attr::Directory | platform::attr::System | platform::attr::Hidden |
                          platform::attr::ReadOnly;
    for (const std::string& step : FoldersToMake(folder)) {
      bool found = false;
      if (const int32_t rc = SearchFinds(step, mask, found); rc != err::Ok) return rc;
      if (found) continue;
      if (const int32_t rc = platform::CreateFolder(step); rc != err::Ok) return rc;
    }
    return err::Ok;
  } catch (...) {
    return CurrentError().number;
  }
}

int32_t KillFile(const std::string& path, bool clearAttributes) {
  try {
    if (clearAttributes) {
      if (const int32_t rc = platform::SetAttributes(path, platform::attr::Normal); rc != err::Ok) return rc;
    }
    return platform::DeleteFile(path);
  } catch (...) {
    return CurrentError().number;
  }
}

int32_t WipeFile(const std::string& path, bool clearAttributes, int32_t passes) {
  try {
    if (clearAttributes) {
      // Attributes set by name would land on a link's target.
      if (NamesALink(path)) return err::PathFileAccess;
      if (const int32_t rc = platform::SetAttributes(path, platform::attr::Normal); rc != err::Ok) return rc;
    }
    if (const int32_t rc = Wipe(path, passes); rc != err::Ok) return rc;
    return platform::DeleteFile(path);
  } catch (...) {
    return CurrentError().number;
  }
}

}  // namespace vlm::KorCommon
