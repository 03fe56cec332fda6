// Named shared memory on POSIX with the lifetime of a Windows paging-file mapping.
//
// The block is the object "velmoran-m-<name>" of the user's folder; every holder (one per mapping
// handle) keeps a shared flock on its own descriptor of it. Opening
// and the final close run under the exclusive flock of the guard object
// "velmoran-g-<name>":
//  - an opener that finds the block tries an exclusive flock on it: when that succeeds
//    nobody holds it any more (its holders died without closing), so the stale block
//    is removed and made anew, zero-filled;
//  - a closer that can turn its own flock exclusive is the last holder and removes the
//    block (and the guard), so the next opener creates it zero-filled.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "platform/posix/named_object.h"
#include "platform/shared_memory.h"

namespace vlm::platform {

namespace {

using named_object::unique_fd;

// One holding of a block by this process: one per mapping handle.
struct Holding {
  std::string blockName;
  std::string guardName;
  unique_fd block;
  std::size_t size = 0;
};

Holding* AsHolding(std::intptr_t h) { return reinterpret_cast<Holding*>(h); }

std::mutex& ViewsMutex() {
  static std::mutex mutex;
  return mutex;
}
// The views of this process and their sizes (munmap needs the size).
std::map<void*, std::size_t>& Views() {
  static std::map<void*, std::size_t> views;
  return views;
}

// Ends a holding: the last holder of the block removes it. Views stay usable, as on
// Windows, where a view outlives the handles but the name goes with the last handle.
void EndHolding(Holding* holding) noexcept {
  const int saved = errno;
  try {
    const unique_fd guard = named_object::OpenLocked(holding->guardName, LOCK_EX);
    if (guard && ::flock(holding->block.get(), LOCK_EX | LOCK_NB) == 0) {
      named_object::Remove(holding->blockName);
      named_object::Remove(holding->guardName);
    }
    // Released before the guard, so no opener ever sees this holder's lock.
    holding->block.reset();
  } catch (...) {
    // Out of memory for a name: the next opener finds the block stale and renews it.
  }
  delete holding;
  errno = saved;
}

bool LockShared(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_SH | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Opens the existing block as a new holder; invalid with errno ENOENT when there is no
// live block (a stale one is removed).
unique_fd JoinExisting(const std::string& blockName) {
  unique_fd block = named_object::Open(blockName, O_RDWR);
  if (!block) return block;
  if (::flock(block.get(), LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds it: every holder ended without closing. Its content must not survive.
    named_object::Remove(blockName);
    errno = ENOENT;
    return {};
  }
  if (errno != EWOULDBLOCK || !LockShared(block.get())) return {};
  return block;
}

unique_fd CreateNew(const std::string& blockName, uint32_t size) {
  unique_fd block = named_object::Open(blockName, O_RDWR | O_CREAT | O_EXCL);
  // A new object is empty; growing it fills it with zeros.
  if (!block || ::ftruncate(block.get(), static_cast<off_t>(size)) != 0 || !LockShared(block.get())) {
    if (block) named_object::Remove(blockName);
    return {};
  }
  return block;
}

}  // namespace

std::intptr_t mapping_handle_traits::invalid() noexcept { return 0; }

void mapping_handle_traits::close(type h) noexcept { EndHolding(AsHolding(h)); }

void view_traits::close(type address) noexcept {
  const int saved = errno;
  std::size_t size = 0;
  {
    const std::lock_guard lock(ViewsMutex());
    const auto it = Views().find(address);
    if (it == Views().end()) return;
    size = it->second;
    Views().erase(it);
  }
  ::munmap(address, size);
  errno = saved;
}

unique_mapping CreateSharedMapping(const std::string& name, uint32_t size, uint32_t& lastError) {
  auto holding = std::make_unique<Holding>();
  holding->blockName = named_object::ObjectName("m", name);
  holding->guardName = named_object::ObjectName("g", name);

  const unique_fd guard = named_object::OpenLocked(holding->guardName, LOCK_EX);
  if (!guard) {
    lastError = static_cast<uint32_t>(errno);
    return {};
  }
  bool existed = true;
  holding->block = JoinExisting(holding->blockName);
  if (!holding->block && errno == ENOENT) {
    existed = false;
    holding->block = CreateNew(holding->blockName, size);
  }
  struct stat info {};
  if (!holding->block || ::fstat(holding->block.get(), &info) != 0) {
    lastError = static_cast<uint32_t>(errno);
    return {};
  }
  holding->size = static_cast<std::size_t>(info.st_size);
  if (holding->size < size) {
    // Made smaller by someone else: grow it, so a view always covers `size` bytes.
    if (::ftruncate(holding->block.get(), static_cast<off_t>(size)) != 0) {
      lastError = static_cast<uint32_t>(errno);
      return {};
    }
    holding->size = size;
  }
  lastError = existed ? kErrorAlreadyExists : 0;
  return unique_mapping(reinterpret_cast<std::intptr_t>(holding.release()));
}

unique_view MapWholeView(const unique_mapping& mapping, uint32_t& lastError) {
  if (!mapping) {
    lastError = EBADF;
    return {};
  }
  Holding* holding = AsHolding(mapping.get());
  void* address = ::mmap(nullptr, holding->size, PROT_READ | PROT_WRITE, MAP_SHARED, holding->block.get(), 0);
  if (address == MAP_FAILED) {
    lastError = static_cast<uint32_t>(errno);
    return {};
  }
  {
    const std::lock_guard lock(ViewsMutex());
    Views()[address] = holding->size;
  }
  lastError = 0;
  return unique_view(address);
}

std::size_t ViewSize(const unique_view& view) {
  const std::lock_guard lock(ViewsMutex());
  const auto it = Views().find(view.get());
  return it == Views().end() ? 0 : it->second;
}

}  // namespace vlm::platform
