// The container operations over any file: DecFileToS and UnlockFile read it from disk
// and end with a text, a result and at most a message box, never a crash.
#include <unistd.h>

#include "fuzz_support.h"
#include "platform/file_system.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string path = std::string(base != nullptr ? base : "/tmp") + "/vlm-fuzz-" + std::to_string(::getpid());
    (void)vlm::platform::CreateFolder(path);
    return path;
  }();
  return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  vlm::platform::File file;
  vlm::fuzz::Require(vlm::platform::OpenFile(path, vlm::platform::Access::Write, vlm::platform::Share::Read,
                                             vlm::platform::Disposition::CreateAlways, file) == 0);
  vlm::fuzz::Require(file.Write(std::span<const uint8_t>(data, size)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string container = Folder() + "/input.vlm";
  const std::string plain = Folder() + "/output.bin";
  Write(container, data, size);
  vlm::CGenCrypt& cipher = vlm::fuzz::Cipher();
  const std::string text = cipher.DecFileToS(container, vlm::fuzz::kPass);
  vlm::fuzz::Require(text.size() <= size);
  (void)vlm::platform::DeleteFile(plain);
  if (!cipher.UnlockFile(container, plain, vlm::fuzz::kPass)) {
    // Done: the plain file holds what DecFileToS returned.
    int64_t length = -1;
    vlm::fuzz::Require(vlm::platform::FileLength(plain, length) == 0 && length == static_cast<int64_t>(text.size()));
  }
  return 0;
}
