// File operations that need no system call of their own, shared by both backends.
#include "platform/file_system.h"

#include "common/error_numbers.h"

namespace vlm::platform {

int32_t File::ReadExact(std::span<uint8_t> buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    size_t got = 0;
    if (const int32_t rc = Read(buffer.subspan(done), got); rc != err::Ok) return rc;
    if (got == 0) return err::InputPastEnd;
    done += got;
  }
  return err::Ok;
}

}  // namespace vlm::platform
