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

enum class Fact : off_t { HasRead = 0, HasWrite = 1, DeniesRead = 2, DeniesWrite = 3, DeniesDelete = 4 };

bool Has(Access access, Access bit) { return (static_cast<uint8_t>(access) & static_cast<uint8_t>(bit)) != 0; }
bool Allows(Share share, Share bit) { return (static_cast<uint8_t>(share) & static_cast<uint8_t>(bit)) != 0; }

struct flock FactRange(Fact fact, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = kFactBase + static_cast<off_t>(fact);
  range.l_len = 1;
  range.l_pid = 0;  // required for open-file-description locks
  return range;
}

int Mark(int fd, Fact fact) {
  struct flock range = FactRange(fact, F_RDLCK);
  return ::fcntl(fd, F_OFD_SETLK, &range) == 0 ? 0 : errno;
}

// True when another open file description holds `fact`; `error` receives a failed query.
bool HeldByOthers(int fd, Fact fact, int& error) {
  struct flock range = FactRange(fact, F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) {
    error = errno;
    return false;
  }
  return range.l_type != F_UNLCK;
}
}  // namespace

int32_t ClaimShare(int lockFd, Access access, Share share) {
  const bool reads = Has(access, Access::Read);
  const bool writes = Has(access, Access::Write);
  const bool deniesRead = !Allows(share, Share::Read);
  const bool deniesWrite = !Allows(share, Share::Write);
  const bool deniesDelete = !Allows(share, Share::Delete);

  const std::pair<bool, Fact> marks[] = {{reads, Fact::HasRead},
                                         {writes, Fact::HasWrite},
                                         {deniesRead, Fact::DeniesRead},
                                         {deniesWrite, Fact::DeniesWrite},
                                         {deniesDelete, Fact::DeniesDelete}};
  for (const auto& [wanted, fact] : marks) {
    if (!wanted) continue;
    if (const int error = Mark(lockFd, fact); error != 0) return ErrorFromErrno(error, FileOp::Open);
  }

  // What each of our facts conflicts with among the others' facts.
  const std::pair<bool, Fact> conflicts[] = {{reads, Fact::DeniesRead},
                                             {writes, Fact::DeniesWrite},
                                             {deniesRead, Fact::HasRead},
                                             {deniesWrite, Fact::HasWrite}};
  for (const auto& [relevant, fact] : conflicts) {
    if (!relevant) continue;
    int error = 0;
    if (HeldByOthers(lockFd, fact, error)) return err::PermissionDenied;
    if (error != 0) return ErrorFromErrno(error, FileOp::Open);
  }
  return err::Ok;
}

int32_t CheckDeletable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return err::Ok;
  int error = 0;
  const bool refused = HeldByOthers(fd, Fact::DeniesDelete, error);
  ::close(fd);
  return refused ? err::PathFileAccess : err::Ok;
}

}  // namespace vlm::platform::posix
