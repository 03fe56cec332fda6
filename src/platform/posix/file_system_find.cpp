// The directory search: entries of one folder matching a Windows wildcard mask.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "common/error_numbers.h"
#include "platform/file_attribute_filter.h"
#include "platform/file_system.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/file_errors.h"
#include "platform/posix/file_name_match.h"

namespace vlm::platform {

namespace {
struct DirCloser {
  void operator()(DIR* dir) const noexcept {
    const int saved = errno;
    ::closedir(dir);
    errno = saved;
  }
};
using unique_dir = std::unique_ptr<DIR, DirCloser>;

// The entry's status, a link's target's where there is one; `link` tells a symbolic link.
bool StatusOf(const std::string& path, struct stat& st, bool& link) {
  if (::lstat(path.c_str(), &st) != 0) return false;
  link = S_ISLNK(st.st_mode);
  // A dangling link is still an entry of the folder.
  if (link) (void)::stat(path.c_str(), &st);
  return true;
}
}  // namespace

int32_t FindEntries(const std::string& pattern, uint32_t mask, std::vector<DirEntry>& entries) {
  entries.clear();
  if (pattern.empty() || pattern.find('\0') != std::string::npos) return err::BadFileName;

  const auto slash = pattern.find_last_of('/');
  const std::string prefix = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  // A folder path ending with the separator lists the folder.
  const std::string_view lastComponent =
      slash == std::string::npos ? std::string_view(pattern) : std::string_view(pattern).substr(slash + 1);
  const std::string_view nameMask = lastComponent.empty() ? std::string_view("*") : lastComponent;

  unique_dir dir(::opendir(prefix.empty() ? "." : prefix.c_str()));
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) return err::Ok;
    return posix::ErrorFromErrno(errno);
  }

  std::vector<DirEntry> found;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return posix::ErrorFromErrno(errno);
      break;
    }
    const std::string name = entry->d_name;
    if (!posix::MatchesFileMask(nameMask, name)) continue;
    const std::string path = prefix + name;
    struct stat st {};
    bool link = false;
    if (!StatusOf(path, st, link)) continue;  // removed since it was listed
    const uint32_t attributes = posix::AttributesOf(path, st) | (link ? attr::ReparsePoint : 0);
    if (!EntryWanted(attributes, mask)) continue;
    const bool folder = (attributes & attr::Directory) != 0;
    found.push_back({name, attributes, folder ? 0 : static_cast<uint64_t>(st.st_size)});
  }

  // A stable order, whatever the file system's hash order is.
  std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  entries = std::move(found);
  return err::Ok;
}

}  // namespace vlm::platform
