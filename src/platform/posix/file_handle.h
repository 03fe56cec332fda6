#pragma once
// What a POSIX file handle of the file-system interface points to: the descriptor that
// reads and writes, and the one that carries the sharing marks (the same one, except for
// a reader that refuses others something: its marks need a descriptor open for writing).
#include <cstdint>

namespace vlm::platform::posix {

struct FileDescriptors {
  int data = -1;
  int marks = -1;
  bool writeOnly = false;  // opened for writing; `data` may also read, for the marks' sake
};

[[nodiscard]] inline FileDescriptors* DescriptorsOf(std::intptr_t handle) noexcept {
  return reinterpret_cast<FileDescriptors*>(handle);
}

}  // namespace vlm::platform::posix
