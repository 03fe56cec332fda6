#include "upgrade/install_path.h"

#include "common/kor_common.h"
#include "common/registry.h"

namespace vlm {

namespace {
constexpr char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
// A registered path must fit this buffer with its terminating zero.
constexpr int32_t kAppPathBufferBytes = 200;
// PathInfo's folder part.
constexpr int32_t kFolderPart = 4;
}  // namespace

std::string GetInstallPath(const std::string& programFile) {
  try {
    CRegistry registry;
    const std::string program =
        registry.ReadString(platform::kHkeyLocalMachine, kAppPathsKey + programFile, "", "", kAppPathBufferBytes);
    return KorCommon::AddBackslash(KorCommon::PathInfo(program, kFolderPart));
  } catch (...) {
    return {};
  }
}

}  // namespace vlm
