#include "platform/posix/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folders.h"
#include "platform/posix/named_object.h"

namespace vlm::platform::posix {
namespace {

using named_object::unique_fd;

std::string RootFile(const std::string& rootName) { return RegistryFolder() + "/" + rootName + ".reg"; }

// The file's bytes; nothing when it exists but cannot be read. A missing file is empty.
std::optional<std::string> ReadWhole(const std::string& path) {
  const unique_fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return text;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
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

int32_t Load(const std::string& rootName, std::optional<RegistryDocument>& document) {
  return LoadFile(RootFile(rootName), rootName, document);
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

int32_t LoadRegistry(RegRoot root, std::optional<RegistryDocument>& document) {
  const std::string name = RootName(root);
  if (name.empty()) return regstatus::InvalidHandle;
  const int32_t status = Load(name, document);
  if (status == regstatus::Success && root == kHkeyLocalMachine) AddMachineEntries(name, *document);
  return status;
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
  if (const int32_t status = Load(name, document); status != regstatus::Success) return status;
  const int32_t status = change(*document);
  if (status != regstatus::Success || !document->Changed()) return status;
  return ReplaceWhole(path, document->Serialize()) ? regstatus::Success : regstatus::CantWrite;
}

}  // namespace vlm::platform::posix
