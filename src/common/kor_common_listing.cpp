// Listing files: one folder by pattern, a whole tree, and subfolders one at a time.
#include <limits>
#include <mutex>
#include <vector>

#include "common/ansi.h"
#include "common/caught_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/file_system.h"

namespace vlm::KorCommon {

namespace {
constexpr char kSep = platform::kPathSeparator;
constexpr int64_t kListFilesGrowth = 500;
constexpr int64_t kListTreeGrowth = 100;
constexpr size_t kMaxTreeDepth = 300;
constexpr int64_t kCurrencyScale = 10000;
// Files of the tree: hidden, system and read-only included.
constexpr uint32_t kTreeFileMask = 39;
constexpr uint32_t kSubfolderMask = platform::attr::Directory | platform::attr::Hidden;

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// A symbolic link or junction: walks never enter one nor list it, so nothing reached
// through it (outside the folder walked) is ever deleted; the link itself stays as well.
bool IsThroughALink(const platform::DirEntry& entry) { return (entry.attributes & platform::attr::ReparsePoint) != 0; }

// The subfolder names of `folder` (ending with the separator), in the search's order.
int32_t Subfolders(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  std::vector<platform::DirEntry> entries;
  if (const int32_t rc = platform::FindEntries(folder + "*", kSubfolderMask, entries); rc != err::Ok) return rc;
  for (platform::DirEntry& entry : entries) {
    if ((entry.attributes & platform::attr::Directory) != 0 && !IsThroughALink(entry) && !IsDotEntry(entry.name)) {
      names.push_back(std::move(entry.name));
    }
  }
  return err::Ok;
}

// Stores `value` at the next index from 1, growing by `growth` whenever the count reaches
// a multiple of it.
void Append(BoundedArray<std::string>& array, int32_t& count, std::string value, int64_t growth) {
  ++count;
  array[count] = std::move(value);
  if (count % growth == 0) array.ReDimPreserve(count + growth);
}

// Keeps indexes 1 to count, or the single empty index 0 when nothing was found.
void TrimToCount(BoundedArray<std::string>& array, int32_t count) {
  if (count == 0) {
    array.ReDim(0, 0);
  } else {
    array.ReDimPreserve(count);
  }
}

// The walk of ListTree: every folder is enumerated once, its subfolders kept on a stack,
// so the cost grows with the size of the tree.
class TreeWalk {
 public:
  TreeWalk(BoundedArray<std::string>& files, BoundedArray<std::string>& folders, int32_t& fileCount,
           int32_t& folderCount, bool withSizes)
      : files_(files), folders_(folders), fileCount_(fileCount), folderCount_(folderCount), withSizes_(withSizes) {}

  int32_t Run(const std::string& start, const std::string& pattern) {
    pattern_ = pattern.empty() ? "*" : pattern;
    if (const int32_t rc = Enter(start); rc != err::Ok) return rc;
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next == top.subfolders.size()) {
        stack_.pop_back();
        continue;
      }
      std::string child = top.folder + top.subfolders[top.next++] + kSep;
      // Depths 0 to 300 below the start folder can be walked, no deeper.
      if (stack_.size() > kMaxTreeDepth) return err::SubscriptOutOfRange;
      Append(folders_, folderCount_, child, kListTreeGrowth);
      if (const int32_t rc = Enter(child); rc != err::Ok) return rc;
    }
    return err::Ok;
  }

  [[nodiscard]] int64_t Total() const { return total_; }

 private:
  struct Frame {
    std::string folder;
    std::vector<std::string> subfolders;
    size_t next = 0;
  };

  // Lists the folder's files, then queues its subfolders.
  int32_t Enter(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    if (const int32_t rc = platform::FindEntries(folder + pattern_, kTreeFileMask, entries); rc != err::Ok) {
      return rc;
    }
    for (const platform::DirEntry& entry : entries) {
      if (IsThroughALink(entry)) continue;
      if (withSizes_) {
        const auto size = static_cast<int64_t>(entry.size);
        if (entry.size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / kCurrencyScale) ||
            total_ > std::numeric_limits<int64_t>::max() - size * kCurrencyScale) {
          return err::Overflow;
        }
        total_ += size * kCurrencyScale;
      }
      Append(files_, fileCount_, folder + entry.name, kListTreeGrowth);
    }
    Frame frame{folder, {}, 0};
    if (const int32_t rc = Subfolders(folder, frame.subfolders); rc != err::Ok) return rc;
    stack_.push_back(std::move(frame));
    return err::Ok;
  }

  BoundedArray<std::string>& files_;
  BoundedArray<std::string>& folders_;
  int32_t& fileCount_;
  int32_t& folderCount_;
  bool withSizes_;
  std::string pattern_;
  std::vector<Frame> stack_;
  int64_t total_ = 0;
};

// The one enumeration of NextSubDir, shared by the whole program.
struct SubDirEnumeration {
  std::mutex lock;
  std::vector<std::string> names;
  size_t next = 0;
};

SubDirEnumeration& SubDirState() {
  static SubDirEnumeration state;
  return state;
}
}  // namespace

int32_t ListFiles(const std::string& pattern, uint32_t attributes, BoundedArray<std::string>& names) {
  try {
    names.ReDim(1, kListFilesGrowth);
    if (pattern.empty()) return 0;
    std::vector<platform::DirEntry> entries;
    if (platform::FindEntries(pattern, attributes, entries) != err::Ok) return 0;
    int32_t count = 0;
    for (platform::DirEntry& entry : entries) {
      if (!IsThroughALink(entry)) Append(names, count, std::move(entry.name), kListFilesGrowth);
    }
    return count;
  } catch (...) {
    return 0;
  }
}

int32_t ListTree(const std::string& path, BoundedArray<std::string>& files, BoundedArray<std::string>& folders,
                 int64_t& total, bool withSizes, int32_t& folderCount, int32_t& fileCount) {
  try {
    files.ReDim(1, kListTreeGrowth);
    folders.ReDim(1, kListTreeGrowth);
    total = 0;
    folderCount = 0;
    fileCount = 0;

    const std::string start = AddBackslash(PathInfo(path, 4));
    const std::string trimmed = Trim(path);
    const std::string pattern = trimmed.size() > start.size() ? trimmed.substr(start.size()) : std::string();

    TreeWalk walk(files, folders, fileCount, folderCount, withSizes);
    if (const int32_t rc = walk.Run(start, pattern); rc != err::Ok) return rc;
    TrimToCount(files, fileCount);
    TrimToCount(folders, folderCount);
    if (fileCount > 0) total = walk.Total();
    return err::Ok;
  } catch (...) {
    return CurrentError().number;
  }
}

std::string NextSubDir(const std::string& path) {
  SubDirEnumeration& state = SubDirState();
  try {
    std::lock_guard guard(state.lock);
    if (!path.empty()) {
      state.names.clear();
      state.next = 0;
      if (Subfolders(AddBackslash(path), state.names) != err::Ok) state.names.clear();
    }
    if (state.next >= state.names.size()) return {};
    return state.names[state.next++];
  } catch (...) {
    return {};
  }
}

}  // namespace vlm::KorCommon
