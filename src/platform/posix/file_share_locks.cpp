#include "platform/posix/file_share_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/error_numbers.h"
#include "platform/posix/file_errors.h"

namespace vlm::platform::posix {

namespace {
// Far beyond any data the product writes, and still a valid positive offset.
constexpr off_t kFactBase = static_cast<off_t>(0x7fff'ffff'0000'0000LL);

// Reading is one byte that readers share; each other fact is a row of places, one per
// opener that holds it (more openers than places at once are refused as a conflict).
enum class Fact : off_t { HasWrite = 0, DeniesDelete = 1, DeniesWrite = 2, DeniesRead = 3 };
constexpr off_t kPlaces = 64;
constexpr off_t kRowsBase = kFactBase + 16;

bool Has(Access access, Access bit) { return (static_cast<uint8_t>(access) & static_cast<uint8_t>(bit)) != 0; }
bool Allows(Share share, Share bit) { return (static_cast<uint8_t>(share) & static_cast<uint8_t>(bit)) != 0; }

struct flock Range(off_t start, off_t length, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  range.l_pid = 0;  // required for open-file-description locks
  return range;
}

off_t RowOf(Fact fact) { return kRowsBase + static_cast<off_t>(fact) * kPlaces; }

int MarkReading(int fd) {
  struct flock range = Range(kFactBase, 1, F_RDLCK);
  return ::fcntl(fd, F_OFD_SETLK, &range) == 0 ? 0 : errno;
}

// Takes a free place of the fact's row: 0, or the lock's error. Someone who may only
// read can still cover the row with read locks and leave no place free; the fact then
// goes unrecorded rather than turning that reader into a veto over the open.
int32_t MarkFact(int fd, Fact fact) {
  for (off_t place = 0; place < kPlaces; ++place) {
    struct flock range = Range(RowOf(fact) + place, 1, F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return err::Ok;
    if (errno != EAGAIN && errno != EACCES) return ErrorFromErrno(errno, FileOp::Open);
  }
  return err::Ok;
}

// True when another open file description holds a lock of `type` or one that conflicts
// with it in the range: asking about a read lock finds only write locks, which is how a
// row tells the facts of writers from what mere readers placed. A query needs no write
// access, whatever lock it asks about. `error` receives a failed query.
bool HeldByOthers(int fd, off_t start, off_t length, short type, int& error) {
  struct flock range = Range(start, length, type);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) {
    error = errno;
    return false;
  }
  return range.l_type != F_UNLCK;
}

int32_t Refused(int fd, off_t start, off_t length, short type) {
  int error = 0;
  if (HeldByOthers(fd, start, length, type, error)) return err::PermissionDenied;
  return error != 0 ? ErrorFromErrno(error, FileOp::Open) : err::Ok;
}

// Someone holds the fact: a write lock in its row.
int32_t RefusedByFact(int fd, Fact fact) { return Refused(fd, RowOf(fact), kPlaces, F_RDLCK); }

bool CanWrite(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}
}  // namespace

int32_t ClaimShare(int lockFd, Access access, Share share) {
  const bool reads = Has(access, Access::Read);
  const bool writes = Has(access, Access::Write);
  const bool mayRefuse = CanWrite(lockFd);
  const bool deniesRead = mayRefuse && !Allows(share, Share::Read);
  const bool deniesWrite = mayRefuse && !Allows(share, Share::Write);
  const bool deniesDelete = mayRefuse && !Allows(share, Share::Delete);

  if (reads) {
    if (const int error = MarkReading(lockFd); error != 0) return ErrorFromErrno(error, FileOp::Open);
  }
  const std::pair<bool, Fact> facts[] = {{writes, Fact::HasWrite},
                                         {deniesDelete, Fact::DeniesDelete},
                                         {deniesWrite, Fact::DeniesWrite},
                                         {deniesRead, Fact::DeniesRead}};
  for (const auto& [wanted, fact] : facts) {
    if (!wanted) continue;
    if (const int32_t rc = MarkFact(lockFd, fact); rc != err::Ok) return rc;
  }

  // What each of our facts conflicts with among the others' facts.
  if (reads) {
    if (const int32_t rc = RefusedByFact(lockFd, Fact::DeniesRead); rc != err::Ok) return rc;
  }
  if (writes) {
    if (const int32_t rc = RefusedByFact(lockFd, Fact::DeniesWrite); rc != err::Ok) return rc;
  }
  if (deniesRead) {
    // Any reader, which a read lock on the reading byte stands for.
    if (const int32_t rc = Refused(lockFd, kFactBase, 1, F_WRLCK); rc != err::Ok) return rc;
  }
  if (deniesWrite) {
    if (const int32_t rc = RefusedByFact(lockFd, Fact::HasWrite); rc != err::Ok) return rc;
  }
  return err::Ok;
}

int32_t CheckWritable(int fd) { return RefusedByFact(fd, Fact::DeniesWrite); }

int32_t CheckDeletable(const std::string& path) {
  // A link is removed itself: what its target's openers allow does not matter.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return err::Ok;
  int error = 0;
  const bool refused = HeldByOthers(fd, RowOf(Fact::DeniesDelete), kPlaces, F_RDLCK, error);
  ::close(fd);
  return refused ? err::PathFileAccess : err::Ok;
}

}  // namespace vlm::platform::posix
