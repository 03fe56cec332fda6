/*
 * Implements the install loop's file steps on the real system by passing each request to the
 * platform layer and returning its error number. Two steps add to this: FreeBytes can be capped
 * through an environment variable, and WriteNew chains create, write, flush and close, then lets
 * the new file run. SystemInstallFileOps hands out one function-local static instance, shared by
 * every caller.
 */
#include "upgrade/install_file_ops.h"

#include <algorithm>
#include <cstdlib>

#include "common/error_numbers.h"
#include "platform/file_system.h"

namespace vlm {

namespace {

class SystemOps final : public InstallFileOps {
 public:
  int32_t Kind(const std::string& path, platform::EntryKind& kind) override {
    return platform::KindOfEntry(path, kind);
  }

  int32_t FreeBytes(const std::string& folder, uint64_t& bytes) override {
    const int32_t rc = platform::FreeDiskBytes(folder, bytes);
    // The cap can only lower the figure. For example, 10 GB free with the variable set to "1000"
    // reports 1000 bytes, and text with no leading digits parses as 0.
    if (const char* cap = std::getenv("VELMORAN_UPGRADE_FREE_BYTES"); cap != nullptr && *cap != '\0') {
      bytes = std::min<uint64_t>(bytes, std::strtoull(cap, nullptr, 10));
    }
    return rc;
  }

  int32_t Attributes(const std::string& path, uint32_t& attributes) override {
    return platform::GetAttributes(path, attributes);
  }
  int32_t SetAttributes(const std::string& path, uint32_t attributes) override {
    return platform::SetAttributes(path, attributes);
  }

  int32_t ProbeWritable(const std::string& path) override {
    // Only the open's result is returned; nothing is written to the file.
    platform::File file;
    return platform::OpenFile(path, platform::Access::Write, platform::Share::All, platform::Disposition::OpenExisting,
                              file);
  }

  int32_t WriteNew(const std::string& path, std::span<const uint8_t> bytes) override {
    platform::File file;
    // CreateNew refuses any entry already there, a link included, so nothing is written
    // through one.
    int32_t rc = platform::OpenFile(path, platform::Access::Write, platform::Share::Read,
                                    platform::Disposition::CreateNew, file);
    // Each step runs only after the previous one succeeded, so rc keeps the first failure. Close
    // runs either way, and only a fully flushed file is marked runnable.
    if (rc == err::Ok) rc = file.Write(bytes);
    if (rc == err::Ok) rc = file.Flush();
    file.Close();
    if (rc == err::Ok) rc = platform::AllowRunningIfProgram(path);
    return rc;
  }

  int32_t Move(const std::string& from, const std::string& to) override { return platform::MoveEntry(from, to); }
  int32_t Remove(const std::string& path) override { return platform::RemoveEntry(path); }
};

}  // namespace

InstallFileOps& SystemInstallFileOps() {
  static SystemOps ops;
  return ops;
}

}  // namespace vlm
