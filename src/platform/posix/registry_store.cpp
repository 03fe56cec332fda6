#include "platform/posix/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

#include "platform/folders.h"
#include "platform/posix/folder_paths.h"
#include "platform/posix/named_object.h"

namespace vlm::platform::posix {
namespace {

using named_object::unique_fd;

std::string RootFile(const std::string& folder, const std::string& rootName) {
  return folder + "/" + rootName + ".reg";
}
std::string RootFile(const std::string& rootName) { return RootFile(RegistryFolder(), rootName); }

// The file's bytes; nothing when it exists but cannot be read, is no regular file (a
// named pipe would block every reader) or is larger than kMaxRegistryFileBytes. A missing
// file is empty.
std::optional<std::string> ReadWhole(const std::string& path) {
  const unique_fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxRegistryFileBytes) return std::nullopt;
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return text;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // A file that grows while it is read is bounded all the same.
    if (text.size() + static_cast<size_t>(got) > static_cast<size_t>(kMaxRegistryFileBytes)) return std::nullopt;
    text.append(buffer, static_cast<size_t>(got));
  }
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// Writes a new file beside `path` and renames it over `path`, so a reader sees either
// the old file or the new one, never a part.
bool ReplaceWhole(const std::string& path, const std::string& text) {
  const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
  mode_t mode = 0600;
  if (struct stat existing{}; ::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 0777;
  bool written = false;
  {
    const unique_fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    written = fd && ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0;
  }
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

int32_t LoadFile(const std::string& path, const std::string& rootName, std::optional<RegistryDocument>& document) {
  const auto text = ReadWhole(path);
  document = text ? RegistryDocument::Parse(*text, rootName) : std::nullopt;
  return document ? regstatus::Success : regstatus::CantRead;
}

// Adds to `into` the keys and values of `from` below `path` that `into` lacks.
void AddMissing(const RegistryDocument& from, const KeyPath& path, RegistryDocument& into) {
  if (!into.KeyExists(path)) into.CreateKey(path);
  for (const RegValue* value : from.Values(path)) {
    if (into.FindValue(path, value->name) == nullptr) into.SetValue(path, *value);
  }
  for (const std::string& name : from.SubKeyNames(path)) {
    KeyPath child = path;
    child.push_back(name);
    AddMissing(from, child, into);
  }
}

// The local machine root as read: the user's own file over the machine's file that an
// installed package writes (read only; changes go to the user's file). A machine file
// that cannot be read adds nothing.
void AddMachineEntries(const std::string& rootName, RegistryDocument& document) {
  std::optional<RegistryDocument> machine;
  if (LoadFile(MachineRegistryFolder() + "/" + rootName + ".reg", rootName, machine) != regstatus::Success) return;
  for (const std::string& name : machine->SubKeyNames({})) AddMissing(*machine, {name}, document);
}

// The documents last read, kept while the watch of their folder reports no change. The
// settings are read several times a second by the checker; this keeps those reads from
// opening and parsing a file that nobody changed. Any event of the folder (a writer's
// temporary file, its rename, a hand edit, the folder going away) forgets them all.
class DocumentCache {
 public:
  // The cached document of `rootName` in `folder`, or nothing when it must be read.
  std::shared_ptr<const RegistryDocument> Find(const std::string& folder, const std::string& rootName) {
    if (!Watching(folder)) return nullptr;
    const auto found = documents_.find(rootName);
    return found != documents_.end() ? found->second : nullptr;
  }

  // Keeps a document read after Find missed: the watch was in place before the read, so
  // a change made during the read shows at the next Find.
  void Keep(const std::string& folder, const std::string& rootName, std::shared_ptr<const RegistryDocument> document) {
    if (watched_ == folder && watch_ >= 0) documents_[rootName] = std::move(document);
  }

  std::mutex& Mutex() { return mutex_; }

 private:
  // True when the folder is watched and nothing happened in it since the last look.
  bool Watching(const std::string& folder) {
    // A child after fork shares the parent's watch: its events would be read by one of them only.
    if (forked_.exchange(false)) Reset();
    if (fd_ && watch_ >= 0 && watched_ == folder) return Unchanged();
    documents_.clear();
    if (!fd_) fd_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd_) return false;
    if (watch_ >= 0) (void)::inotify_rm_watch(fd_.get(), watch_);
    watched_ = folder;
    watch_ = ::inotify_add_watch(fd_.get(), folder.c_str(),
                                 IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    return false;
  }

  // Reads what the watch reported; any event of the watched folder (an overflow too)
  // forgets the documents. Events left by the watch of a folder watched before are not
  // about this one.
  bool Unchanged() {
    alignas(inotify_event) char events[4096];
    bool unchanged = true;
    while (true) {
      const ssize_t got = ::read(fd_.get(), events, sizeof events);
      if (got > 0) {
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          if (event->wd == watch_ || (event->mask & IN_Q_OVERFLOW) != 0) {
            unchanged = false;
            if ((event->mask & IN_IGNORED) != 0) watch_ = -1;  // the folder went away
          }
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) break;
      Reset();  // an unexpected failure: start over with a new watch
      return false;
    }
    if (!unchanged) documents_.clear();
    return unchanged && watch_ >= 0;
  }

  void Reset() {
    fd_.reset();
    watch_ = -1;
    watched_.clear();
    documents_.clear();
  }

 public:
  // Marks the cache of a new child process (pthread_atfork), without a call per read.
  static void Forked() { forked_ = true; }

 private:

  std::mutex mutex_;
  named_object::unique_fd fd_;
  int watch_ = -1;
  std::string watched_;
  static inline std::atomic<bool> forked_{false};
  std::map<std::string, std::shared_ptr<const RegistryDocument>> documents_;
};

DocumentCache& Cache() {
  static DocumentCache& cache = [] () -> DocumentCache& {
    static DocumentCache made;
    (void)::pthread_atfork(nullptr, nullptr, &DocumentCache::Forked);
    return made;
  }();
  return cache;
}

}  // namespace

std::string RootName(RegRoot root) {
  switch (root) {
    case kHkeyClassesRoot: return "HKEY_CLASSES_ROOT";
    case kHkeyCurrentUser: return "HKEY_CURRENT_USER";
    case kHkeyLocalMachine: return "HKEY_LOCAL_MACHINE";
    case kHkeyUsers: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
    default: return {};
  }
}

int32_t LoadRegistry(RegRoot root, std::shared_ptr<const RegistryDocument>& document) {
  document.reset();
  const std::string name = RootName(root);
  if (name.empty()) return regstatus::InvalidHandle;
  DocumentCache& cache = Cache();
  const std::lock_guard<std::mutex> guard(cache.Mutex());
  const std::string folderPath = RegistryFolderPath();
  if ((document = cache.Find(folderPath, name))) return regstatus::Success;
  const std::string folder = RegistryFolder();  // created when missing
  std::optional<RegistryDocument> read;
  if (const int32_t status = LoadFile(RootFile(folder, name), name, read); status != regstatus::Success) return status;
  // Read only when the user's own folder changes: an installed package writes the machine file once.
  if (root == kHkeyLocalMachine) AddMachineEntries(name, *read);
  document = std::make_shared<const RegistryDocument>(std::move(*read));
  cache.Keep(folderPath, name, document);
  return regstatus::Success;
}

int32_t UpdateRegistry(RegRoot root, const std::function<int32_t(RegistryDocument&)>& change) {
  const std::string name = RootName(root);
  if (name.empty()) return regstatus::InvalidHandle;
  const std::string path = RootFile(name);
  const unique_fd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock) return regstatus::CantWrite;
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return regstatus::CantWrite;
  }
  std::optional<RegistryDocument> document;
  if (const int32_t status = LoadFile(path, name, document); status != regstatus::Success) return status;
  const int32_t status = change(*document);
  if (status != regstatus::Success || !document->Changed()) return status;
  const std::string text = document->Serialize();
  if (static_cast<int64_t>(text.size()) > kMaxRegistryFileBytes) return regstatus::CantWrite;
  return ReplaceWhole(path, text) ? regstatus::Success : regstatus::CantWrite;
}

}  // namespace vlm::platform::posix
