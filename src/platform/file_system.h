#pragma once
// Files and folders. Every result is a run-time error number (common/error_numbers.h):
// 0 on success, 53 for a missing file, 76 for a missing path, 70 for a file held by
// another opener whose sharing refuses this access, 75 for other access failures.
//
// Sharing follows the Windows rules on both builds: an open names the access it wants
// and the access it lets others have. On Windows that is the real sharing mode. On
// POSIX every open made through this interface records its access and sharing as
// byte-range locks on the file itself, and every open, deletion and replacement made
// through this interface honours them, so a deny-write holder keeps other product
// processes from writing or deleting the file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/unique_handle.h"

namespace vlm::platform {

// Path separator of this build: '\\' on Windows, '/' on POSIX.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

enum class Access : uint8_t { Read = 1, Write = 2, ReadWrite = 3 };

// What other openers may do while this handle is open.
enum class Share : uint8_t { None = 0, Read = 1, Write = 2, ReadWrite = 3, Delete = 4, All = 7 };

enum class Disposition : uint8_t {
  OpenExisting,  // fails with 53 when missing
  OpenAlways,    // creates when missing, keeps the content otherwise
  CreateAlways,  // creates or truncates
  CreateNew,     // creates; fails with 58 when the file exists
};

// Who may read a file that an open creates (an existing file keeps its rights). POSIX:
// OwnerOnly creates it with mode 0600; Windows: the folder's inherited rights either way.
enum class Visibility : uint8_t { Shared, OwnerOnly };

// File attribute bits, as the platform's directory search reports and takes them.
namespace attr {
inline constexpr uint32_t Normal = 0;
inline constexpr uint32_t ReadOnly = 1;
inline constexpr uint32_t Hidden = 2;
inline constexpr uint32_t System = 4;
inline constexpr uint32_t Directory = 16;
inline constexpr uint32_t Archive = 32;
// A symbolic link or junction (Windows' reparse point): its target may lie anywhere, so
// walks and deletions over a folder never go through one.
inline constexpr uint32_t ReparsePoint = 1024;
}  // namespace attr

struct file_handle_traits {
  using type = std::intptr_t;
  static type invalid() noexcept;
  static void close(type h) noexcept;
};
using unique_file_handle = unique_handle<file_handle_traits>;

// A whole file mapped into memory for reading and writing: what is written there is the
// file's content. Unmapped with the object.
struct file_view_traits {
  struct type {
    uint8_t* data = nullptr;
    size_t size = 0;
    bool operator==(const type&) const = default;
  };
  static type invalid() noexcept { return {}; }
  static void close(type view) noexcept;
};
using unique_file_view = unique_handle<file_view_traits>;

// An open file. Reads and writes move the file position; the handle closes with the object.
class File {
 public:
  File() = default;
  explicit File(unique_file_handle h) noexcept : h_(std::move(h)) {}

  [[nodiscard]] bool IsOpen() const noexcept { return h_.valid(); }
  void Close() noexcept { h_.reset(); }

  // Reads up to buffer.size() bytes; `got` receives how many were read (0 at the end).
  [[nodiscard]] int32_t Read(std::span<uint8_t> buffer, size_t& got);
  // Reads exactly buffer.size() bytes, or fails with 62 (input past end of file).
  [[nodiscard]] int32_t ReadExact(std::span<uint8_t> buffer);
  [[nodiscard]] int32_t Write(std::span<const uint8_t> data);
  [[nodiscard]] int32_t Seek(int64_t offset);
  [[nodiscard]] int32_t SeekToEnd();
  [[nodiscard]] int32_t Length(int64_t& length) const;
  // Cuts or extends the file at the current position.
  [[nodiscard]] int32_t Truncate();
  // Writes what the system holds for this file to the disk.
  [[nodiscard]] int32_t Flush();
  // Maps the whole file, which must be open for reading and writing and not empty (5),
  // for both. Its content is the system's cached pages of the file: nothing is copied or
  // cleared first. Its length must not change while it is mapped.
  [[nodiscard]] int32_t MapWhole(unique_file_view& view);

 private:
  unique_file_handle h_;
};

[[nodiscard]] int32_t OpenFile(const std::string& path, Access access, Share share,
                               Disposition disposition, File& out, Visibility created = Visibility::Shared);

// Appends `line` to the file at `path` in a single write, creating the file (with
// `created`) when it is missing: one open, one write and one close. Others may read and
// write the file meanwhile, as with Share::ReadWrite; an opener that refuses writing
// refuses the append (70). Appends of several openers never mix within one write. On
// POSIX the append leaves no sharing marks of its own: an opener that arrives during its
// single write is not refused, and sees the file with or without the whole line.
[[nodiscard]] int32_t AppendToFile(const std::string& path, std::span<const uint8_t> line,
                                   Visibility created = Visibility::Shared);

// Opens an existing file as OpenFile does, but never through a symbolic link or junction
// that the path ends in: one there gives 75, as any other entry that is not a regular
// file does. For writes that must land in the named file itself and nowhere else.
[[nodiscard]] int32_t OpenFileItself(const std::string& path, Access access, Share share, File& out);

// Length of a file by name (53 when it does not exist).
[[nodiscard]] int32_t FileLength(const std::string& path, int64_t& length);

// Deletes one file. Refuses (75) while another product opener holds the file without
// sharing deletion; 53 when missing; 75 for a read-only file.
[[nodiscard]] int32_t DeleteFile(const std::string& path);

// Puts `source` in place of `target` in one step, replacing it. Refused (75) while the
// target is held open without shared deletion. Both must be on the same volume.
[[nodiscard]] int32_t ReplaceFile(const std::string& source, const std::string& target);

[[nodiscard]] int32_t GetAttributes(const std::string& path, uint32_t& attributes);
// Sets ReadOnly, Hidden, System and Archive; Normal (0) clears them all.
[[nodiscard]] int32_t SetAttributes(const std::string& path, uint32_t attributes);

// Lets a file that holds a program be run: on POSIX a file that begins as an ELF program
// or a "#!" script gets the run right of each class that may read it, as the files an
// installer writes must; on Windows a program runs by its name, and nothing is done.
[[nodiscard]] int32_t AllowRunningIfProgram(const std::string& path);

[[nodiscard]] int32_t CreateFolder(const std::string& path);
[[nodiscard]] int32_t RemoveFolder(const std::string& path);

struct DirEntry {
  std::string name;     // bare name, no folder
  uint32_t attributes;  // attr bits
  uint64_t size;        // bytes, 0 for folders
};

// The platform's directory search: the entries of the folder of `pattern` whose names
// match its last component ('*' and '?' wildcards, "*.*" matching every name). Plain
// and read-only files are always included; hidden, system and folder entries only when
// `mask` includes their bit; "." and ".." are reported like the platform does when
// folders are asked for. A folder that does not exist gives an empty list and 0; a
// malformed pattern gives 52. On POSIX names match case-sensitively, as the file
// system stores them.
[[nodiscard]] int32_t FindEntries(const std::string& pattern, uint32_t mask,
                                  std::vector<DirEntry>& entries);

}  // namespace vlm::platform
