// Open files: CreateFileA with the real sharing modes.
#include "platform/file_system.h"

#include <windows.h>

#include <algorithm>

#include "common/error_numbers.h"
#include "platform/win32/file_errors.h"
#include "platform/win32/file_read_only.h"

namespace vlm::platform {

using win32::FileOp;
using win32::LastFileError;

// File handles use INVALID_HANDLE_VALUE, not null, as their invalid value, so a raw CreateFileA
// result can be wrapped directly and tested with valid().
file_handle_traits::type file_handle_traits::invalid() noexcept {
  return reinterpret_cast<type>(INVALID_HANDLE_VALUE);
}

void file_handle_traits::close(type h) noexcept {
  const DWORD saved = ::GetLastError();
  ::CloseHandle(reinterpret_cast<HANDLE>(h));
  ::SetLastError(saved);
}

// Unmaps the view at its base address; the mapping handle itself was already closed in MapWhole.
void file_view_traits::close(type view) noexcept {
  const DWORD saved = ::GetLastError();
  ::UnmapViewOfFile(view.data);
  ::SetLastError(saved);
}

namespace {
// The largest count passed to a single ReadFile or WriteFile call: 2^30 bytes, 1 GiB, well within
// the DWORD those calls take.
constexpr DWORD kMaxChunk = DWORD{1} << 30;

HANDLE Native(const unique_file_handle& h) { return reinterpret_cast<HANDLE>(h.get()); }

// Access is a bit set: Read and Write each add their generic right, so a value holding both bits
// asks for both rights.
DWORD DesiredAccess(Access access) {
  DWORD desired = 0;
  if ((static_cast<uint8_t>(access) & static_cast<uint8_t>(Access::Read)) != 0) desired |= GENERIC_READ;
  if ((static_cast<uint8_t>(access) & static_cast<uint8_t>(Access::Write)) != 0) desired |= GENERIC_WRITE;
  return desired;
}

// Each Share bit adds its own FILE_SHARE flag; no bits means the file is opened exclusively.
DWORD ShareMode(Share share) {
  DWORD mode = 0;
  const auto bits = static_cast<uint8_t>(share);
  if ((bits & static_cast<uint8_t>(Share::Read)) != 0) mode |= FILE_SHARE_READ;
  if ((bits & static_cast<uint8_t>(Share::Write)) != 0) mode |= FILE_SHARE_WRITE;
  if ((bits & static_cast<uint8_t>(Share::Delete)) != 0) mode |= FILE_SHARE_DELETE;
  return mode;
}

// A value outside the enumeration falls back to opening an existing file.
DWORD CreationDisposition(Disposition disposition) {
  switch (disposition) {
    case Disposition::OpenExisting: return OPEN_EXISTING;
    case Disposition::OpenAlways: return OPEN_ALWAYS;
    case Disposition::CreateAlways: return CREATE_ALWAYS;
    case Disposition::CreateNew: return CREATE_NEW;
  }
  return OPEN_EXISTING;
}
}  // namespace

namespace {
// Both public openers come through here. `out` is closed first, so on any failure it holds no
// handle.
int32_t Open(const std::string& path, Access access, Share share, Disposition disposition, File& out,
             bool followLink) {
  out.Close();
  // Any request that can write is refused on a read-only file before CreateFileA. A missing file
  // passes this check, so creating it still works.
  if (access != Access::Read && win32::IsReadOnlyFile(path.c_str())) return err::PathFileAccess;
  // Without following, a link or junction is opened as itself, and refused below.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE h = ::CreateFileA(path.c_str(), DesiredAccess(access), ShareMode(share), nullptr,
                           CreationDisposition(disposition), flags, nullptr);
  // Tested before the general mapping, which would otherwise turn ERROR_FILE_EXISTS into
  // PathFileAccess.
  if (h == INVALID_HANDLE_VALUE && disposition == Disposition::CreateNew && ::GetLastError() == ERROR_FILE_EXISTS) {
    return err::FileAlreadyExists;
  }
  if (h == INVALID_HANDLE_VALUE) return LastFileError(FileOp::Open);
  // Wrapped before the checks below, so a handle that is refused is closed on return.
  unique_file_handle handle(reinterpret_cast<std::intptr_t>(h));
  // Only a file on disk is a file here: a pipe or device is refused, so nothing waits on one.
  if (::GetFileType(h) != FILE_TYPE_DISK) return err::PathFileAccess;
  // Opened with FILE_FLAG_OPEN_REPARSE_POINT, a link reports its own attributes, so the reparse or
  // folder bit shows up here.
  if (!followLink) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) return LastFileError(FileOp::Open);
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      return err::PathFileAccess;
    }
  }
  out = File(std::move(handle));
  return err::Ok;
}
}  // namespace

int32_t OpenFile(const std::string& path, Access access, Share share, Disposition disposition, File& out,
                 Visibility /*created*/) {
  return Open(path, access, share, disposition, out, true);
}

int32_t OpenFileItself(const std::string& path, Access access, Share share, File& out) {
  return Open(path, access, share, Disposition::OpenExisting, out, false);
}

// Reads at most kMaxChunk bytes in one call; `got` may be less than the buffer size, and it is 0
// at the end of the file.
int32_t File::Read(std::span<uint8_t> buffer, size_t& got) {
  got = 0;
  if (!IsOpen()) return err::BadFileName;
  DWORD n = 0;
  const auto wanted = static_cast<DWORD>(std::min<size_t>(buffer.size(), kMaxChunk));
  if (!::ReadFile(Native(h_), buffer.data(), wanted, &n, nullptr)) return LastFileError();
  got = n;
  return err::Ok;
}

// Loops until every byte is written. A write that succeeds with 0 bytes is taken as a full disk,
// which keeps the loop from spinning forever.
int32_t File::Write(std::span<const uint8_t> data) {
  if (!IsOpen()) return err::BadFileName;
  size_t done = 0;
  while (done < data.size()) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, kMaxChunk));
    if (!::WriteFile(Native(h_), data.data() + done, chunk, &n, nullptr)) return LastFileError();
    if (n == 0) return err::DiskFull;
    done += n;
  }
  return err::Ok;
}

// Positions from the start of the file; a negative offset is refused before the system sees it.
int32_t File::Seek(int64_t offset) {
  if (!IsOpen()) return err::BadFileName;
  if (offset < 0) return err::InvalidCall;
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  return ::SetFilePointerEx(Native(h_), to, nullptr, FILE_BEGIN) ? err::Ok : LastFileError();
}

int32_t File::SeekToEnd() {
  if (!IsOpen()) return err::BadFileName;
  LARGE_INTEGER none{};
  return ::SetFilePointerEx(Native(h_), none, nullptr, FILE_END) ? err::Ok : LastFileError();
}

int32_t File::Length(int64_t& length) const {
  length = 0;
  if (!IsOpen()) return err::BadFileName;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Native(h_), &size)) return LastFileError();
  length = size.QuadPart;
  return err::Ok;
}

// Cuts the file at the current position, so a Seek normally comes first.
int32_t File::Truncate() {
  if (!IsOpen()) return err::BadFileName;
  return ::SetEndOfFile(Native(h_)) ? err::Ok : LastFileError();
}

int32_t File::Flush() {
  if (!IsOpen()) return err::BadFileName;
  return ::FlushFileBuffers(Native(h_)) ? err::Ok : LastFileError();
}

// Maps the whole file for reading and writing. An empty file is refused because Windows cannot map
// a file of zero length.
int32_t File::MapWhole(unique_file_view& view) {
  view.reset();
  int64_t length = 0;
  if (const int32_t rc = Length(length); rc != err::Ok) return rc;
  if (length <= 0) return err::InvalidCall;
  HANDLE mapping = ::CreateFileMappingA(Native(h_), nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (mapping == nullptr) return LastFileError();
  void* address = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  const int32_t rc = address == nullptr ? LastFileError() : err::Ok;
  // The view keeps the mapping alive on its own.
  ::CloseHandle(mapping);
  if (rc != err::Ok) return rc;
  view.reset({static_cast<uint8_t*>(address), static_cast<size_t>(length)});
  return err::Ok;
}

// The file is created if it is missing, and it is opened only for the length of this one write.
int32_t AppendToFile(const std::string& path, std::span<const uint8_t> line, Visibility /*created*/) {
  // Appending access alone: every write goes to the end of the file, whoever else appends.
  if (win32::IsReadOnlyFile(path.c_str())) return err::PathFileAccess;
  HANDLE h = ::CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastFileError(FileOp::Open);
  const unique_file_handle file(reinterpret_cast<std::intptr_t>(h));
  if (::GetFileType(h) != FILE_TYPE_DISK) return err::PathFileAccess;
  // The line must fit in a single WriteFile call, so that it lands in one piece.
  if (line.size() > kMaxChunk) return err::InvalidCall;
  // Written at the end of the file in the one call, whatever another appender did since
  // this one opened it.
  OVERLAPPED atEnd{};
  // With both offset words set to 0xFFFFFFFF, WriteFile writes at the file's current end.
  atEnd.Offset = 0xFFFFFFFF;
  atEnd.OffsetHigh = 0xFFFFFFFF;
  DWORD n = 0;
  if (!::WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &n, &atEnd)) return LastFileError();
  // A short write is reported as a full disk.
  return n == line.size() ? err::Ok : err::DiskFull;
}

// Takes the size from the file's attributes without opening it. A folder gives length 0 with Ok,
// and a missing path gives its mapped error.
int32_t FileLength(const std::string& path, int64_t& length) {
  length = 0;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return LastFileError();
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    length = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  }
  return err::Ok;
}

}  // namespace vlm::platform
