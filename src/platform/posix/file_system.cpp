// Open files: descriptors with Windows sharing among the product's processes.
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/error_numbers.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/file_errors.h"
#include "platform/posix/file_handle.h"
#include "platform/posix/file_share_locks.h"
#include "platform/posix/named_object.h"

namespace vlm::platform {

using posix::DescriptorsOf;
using posix::ErrorForPath;
using posix::ErrorFromErrno;
using posix::FileDescriptors;
using posix::FileOp;

file_handle_traits::type file_handle_traits::invalid() noexcept { return 0; }

void file_handle_traits::close(type h) noexcept {
  const int saved = errno;
  std::unique_ptr<FileDescriptors> fds(DescriptorsOf(h));
  if (fds->marks >= 0 && fds->marks != fds->data) ::close(fds->marks);
  if (fds->data >= 0) ::close(fds->data);
  errno = saved;
}

void file_view_traits::close(type view) noexcept {
  const int saved = errno;
  ::munmap(view.data, view.size);
  errno = saved;
}

namespace {
constexpr size_t kMaxChunk = size_t{1} << 30;

int DataFd(const unique_file_handle& h) { return DescriptorsOf(h.get())->data; }

int OpenFlags(Access access, Disposition disposition, bool followLink) {
  // Non-blocking: a FIFO or device planted where a file is expected never stalls the open
  // (it is refused right after); a regular file does not heed the flag.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (!followLink) flags |= O_NOFOLLOW;
  switch (access) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
  }
  // Never O_TRUNC: the content may be cut only after the sharing check has passed.
  if (disposition != Disposition::OpenExisting) flags |= O_CREAT;
  if (disposition == Disposition::CreateNew) flags |= O_EXCL;
  return flags;
}

// The error of a failed open; a link refused by O_NOFOLLOW is no file, as a FIFO is not.
int32_t OpenError(int error, const std::string& path, bool followLink) {
  if (error == ELOOP && !followLink) return err::PathFileAccess;
  return ErrorForPath(error, path, FileOp::Open);
}

int32_t Open(const std::string& path, Access access, Share share, Disposition disposition, File& out,
             Visibility created, bool followLink) {
  out.Close();
  auto fds = std::make_unique<FileDescriptors>();
  // A file opened for writing is opened for reading too where it may be read, so that
  // the sharing marks go on the same descriptor: no second open and close.
  const mode_t mode = created == Visibility::OwnerOnly ? 0600 : 0666;
  if (access == Access::Write) {
    fds->data = ::open(path.c_str(), OpenFlags(Access::ReadWrite, disposition, followLink), mode);
    if (fds->data >= 0) {
      fds->marks = fds->data;
      fds->writeOnly = true;
    } else if (errno == EEXIST && disposition == Disposition::CreateNew) {
      return err::FileAlreadyExists;
    } else if (errno != EACCES) {
      return OpenError(errno, path, followLink);
    }
  }
  if (fds->data < 0) fds->data = ::open(path.c_str(), OpenFlags(access, disposition, followLink), mode);
  if (fds->data < 0 && errno == EEXIST && disposition == Disposition::CreateNew) return err::FileAlreadyExists;
  if (fds->data < 0) return OpenError(errno, path, followLink);
  unique_file_handle handle(reinterpret_cast<std::intptr_t>(fds.release()));
  FileDescriptors& opened = *DescriptorsOf(handle.get());

  // Only a regular file is a file here: a folder, FIFO, socket or device is refused, so no
  // read or write ever waits on one. Without a write bit only root may write (the
  // read-only attribute holds for every user, root included, as on Windows).
  struct stat st {};
  if (::fstat(opened.data, &st) != 0) return ErrorFromErrno(errno, FileOp::Open);
  if (!S_ISREG(st.st_mode)) return err::PathFileAccess;
  if (access != Access::Read && posix::IsReadOnlyMode(st.st_mode)) return err::PathFileAccess;

  if (opened.marks < 0 && access == Access::Read && share != Share::All) {
    // Refusing others needs marks that only a writer can place: a descriptor of the same
    // file open for writing, when this user may write it (otherwise nothing is refused).
    const std::string self = "/proc/self/fd/" + std::to_string(opened.data);
    opened.marks = ::open(self.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }
  // A writer's marks go on its own descriptor, which can write (reading is not marked).
  if (opened.marks < 0) opened.marks = opened.data;
  if (const int32_t rc = posix::ClaimShare(opened.marks, access, share); rc != err::Ok) return rc;

  if (disposition == Disposition::CreateAlways && st.st_size != 0 && ::ftruncate(opened.data, 0) != 0) {
    return ErrorFromErrno(errno);
  }
  out = File(std::move(handle));
  return err::Ok;
}

}  // namespace

int32_t OpenFile(const std::string& path, Access access, Share share, Disposition disposition, File& out,
                 Visibility created) {
  return Open(path, access, share, disposition, out, created, true);
}

int32_t OpenFileItself(const std::string& path, Access access, Share share, File& out) {
  return Open(path, access, share, Disposition::OpenExisting, out, Visibility::Shared, false);
}

int32_t File::Read(std::span<uint8_t> buffer, size_t& got) {
  got = 0;
  if (!IsOpen()) return err::BadFileName;
  // What reading a descriptor open for writing only gives.
  if (DescriptorsOf(h_.get())->writeOnly) return ErrorFromErrno(EBADF);
  while (true) {
    const ssize_t n = ::read(DataFd(h_), buffer.data(), std::min(buffer.size(), kMaxChunk));
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return err::Ok;
    }
    if (errno != EINTR) return ErrorFromErrno(errno);
  }
}

int32_t File::Write(std::span<const uint8_t> data) {
  if (!IsOpen()) return err::BadFileName;
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(DataFd(h_), data.data() + done, std::min(data.size() - done, kMaxChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);
    }
    done += static_cast<size_t>(n);
  }
  return err::Ok;
}

int32_t File::Seek(int64_t offset) {
  if (!IsOpen()) return err::BadFileName;
  if (offset < 0) return err::InvalidCall;
  return ::lseek(DataFd(h_), static_cast<off_t>(offset), SEEK_SET) < 0 ? ErrorFromErrno(errno) : err::Ok;
}

int32_t File::SeekToEnd() {
  if (!IsOpen()) return err::BadFileName;
  return ::lseek(DataFd(h_), 0, SEEK_END) < 0 ? ErrorFromErrno(errno) : err::Ok;
}

int32_t File::Length(int64_t& length) const {
  length = 0;
  if (!IsOpen()) return err::BadFileName;
  struct stat st {};
  if (::fstat(DataFd(h_), &st) != 0) return ErrorFromErrno(errno);
  length = static_cast<int64_t>(st.st_size);
  return err::Ok;
}

int32_t File::Truncate() {
  if (!IsOpen()) return err::BadFileName;
  const off_t position = ::lseek(DataFd(h_), 0, SEEK_CUR);
  if (position < 0) return ErrorFromErrno(errno);
  return ::ftruncate(DataFd(h_), position) != 0 ? ErrorFromErrno(errno) : err::Ok;
}

int32_t File::Flush() {
  if (!IsOpen()) return err::BadFileName;
  return ::fsync(DataFd(h_)) != 0 ? ErrorFromErrno(errno) : err::Ok;
}

int32_t File::MapWhole(unique_file_view& view) {
  view.reset();
  if (!IsOpen()) return err::BadFileName;
  struct stat st {};
  if (::fstat(DataFd(h_), &st) != 0) return ErrorFromErrno(errno);
  if (st.st_size <= 0) return err::InvalidCall;
  const auto size = static_cast<size_t>(st.st_size);
  void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, DataFd(h_), 0);
  if (address == MAP_FAILED) return ErrorFromErrno(errno);
  view.reset({static_cast<uint8_t*>(address), size});
  return err::Ok;
}

int32_t AppendToFile(const std::string& path, std::span<const uint8_t> line, Visibility created) {
  // O_APPEND: each write goes to the end as one piece, whoever else appends. Non-blocking,
  // as every open here: a FIFO in the file's place is refused, never waited on.
  const named_object::unique_fd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                            created == Visibility::OwnerOnly ? 0600 : 0666));
  if (!file) return ErrorForPath(errno, path, FileOp::Open);
  // What OpenFile checks: a regular file, not read-only, that nobody denies writing. The
  // marks it would leave are left out: they would live only for the one write below.
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return ErrorFromErrno(errno, FileOp::Open);
  if (!S_ISREG(st.st_mode) || posix::IsReadOnlyMode(st.st_mode)) return err::PathFileAccess;
  if (const int32_t rc = posix::CheckWritable(file.get()); rc != err::Ok) return rc;
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(file.get(), line.data() + done, std::min(line.size() - done, kMaxChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);
    }
    done += static_cast<size_t>(n);
  }
  return err::Ok;
}

int32_t FileLength(const std::string& path, int64_t& length) {
  length = 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ErrorForPath(errno, path);
  length = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  return err::Ok;
}

}  // namespace vlm::platform
