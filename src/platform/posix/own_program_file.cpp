#include "platform/own_program_file.h"

#include <mutex>

#include "platform/file_system.h"
#include "platform/process.h"

namespace vlm::platform {

int32_t HoldOwnProgramFile() {
  // Never closed: the hold ends with the process.
  static File* const held = new File();
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  if (held->IsOpen()) return 0;
  return OpenFile(ModulePath(), Access::Read, Share::Read, Disposition::OpenExisting, *held);
}

}  // namespace vlm::platform
