#include "platform/posix/file_share_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/error_numbers.h"
#include "platform/posix/file_errors.h"

namespace vlm::platform::posix {

namespace {
// Far beyond any data the product writes, and still a valid positive offset.
constexpr off_t kFactBase = static_cast<off_t>(0x7fff'ffff'0000'0000LL);

// In this order so that the facts of the common opens lie side by side and one lock call
// covers them (a writer that shares reading and writing: HasWrite and DeniesDelete).
enum class Fact : off_t { HasRead = 0, HasWrite = 1, DeniesDelete = 2, DeniesWrite = 3, DeniesRead = 4 };
constexpr size_t kFacts = 5;

bool Has(Access access, Access bit) { return (static_cast<uint8_t>(access) & static_cast<uint8_t>(bit)) != 0; }
bool Allows(Share share, Share bit) { return (static_cast<uint8_t>(share) & static_cast<uint8_t>(bit)) != 0; }

struct flock FactRange(Fact first, off_t count, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = kFactBase + static_cast<off_t>(first);
  range.l_len = count;
  range.l_pid = 0;  // required for open-file-description locks
  return range;
}

// Calls `each(first, count)` for every run of adjacent facts that `wanted` names; stops
// at the first call that returns non-zero and returns that.
template <typename Each>
int32_t ForRuns(const bool (&wanted)[kFacts], Each each) {
  for (size_t i = 0; i < kFacts;) {
    if (!wanted[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < kFacts && wanted[end]) ++end;
    if (const int32_t rc = each(static_cast<Fact>(i), static_cast<off_t>(end - i)); rc != 0) return rc;
    i = end;
  }
  return 0;
}

int Mark(int fd, Fact first, off_t count) {
  struct flock range = FactRange(first, count, F_RDLCK);
  return ::fcntl(fd, F_OFD_SETLK, &range) == 0 ? 0 : errno;
}

// True when another open file description holds any of the facts; `error` receives a
// failed query.
bool HeldByOthers(int fd, Fact first, off_t count, int& error) {
  struct flock range = FactRange(first, count, F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) {
    error = errno;
    return false;
  }
  return range.l_type != F_UNLCK;
}

constexpr size_t Index(Fact fact) { return static_cast<size_t>(fact); }
}  // namespace

int32_t ClaimShare(int lockFd, Access access, Share share) {
  const bool reads = Has(access, Access::Read);
  const bool writes = Has(access, Access::Write);
  const bool deniesRead = !Allows(share, Share::Read);
  const bool deniesWrite = !Allows(share, Share::Write);
  const bool deniesDelete = !Allows(share, Share::Delete);

  bool marks[kFacts] = {};
  marks[Index(Fact::HasRead)] = reads;
  marks[Index(Fact::HasWrite)] = writes;
  marks[Index(Fact::DeniesRead)] = deniesRead;
  marks[Index(Fact::DeniesWrite)] = deniesWrite;
  marks[Index(Fact::DeniesDelete)] = deniesDelete;
  if (const int32_t rc = ForRuns(marks, [&](Fact first, off_t count) {
        const int error = Mark(lockFd, first, count);
        return error != 0 ? ErrorFromErrno(error, FileOp::Open) : 0;
      });
      rc != 0) {
    return rc;
  }

  // What each of our facts conflicts with among the others' facts.
  bool conflicts[kFacts] = {};
  conflicts[Index(Fact::DeniesRead)] = reads;
  conflicts[Index(Fact::DeniesWrite)] = writes;
  conflicts[Index(Fact::HasRead)] = deniesRead;
  conflicts[Index(Fact::HasWrite)] = deniesWrite;
  return ForRuns(conflicts, [&](Fact first, off_t count) -> int32_t {
    int error = 0;
    if (HeldByOthers(lockFd, first, count, error)) return err::PermissionDenied;
    return error != 0 ? ErrorFromErrno(error, FileOp::Open) : 0;
  });
}

int32_t CheckDeletable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return err::Ok;
  int error = 0;
  const bool refused = HeldByOthers(fd, Fact::DeniesDelete, 1, error);
  ::close(fd);
  return refused ? err::PathFileAccess : err::Ok;
}

}  // namespace vlm::platform::posix
