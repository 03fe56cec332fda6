// A program that runs cannot be replaced by the install loop, on either system: the loop
// fails with "file in use" and the program's file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/process_test_support.h"
#include "support/test_support.h"
#include "upgrade/payload_install.h"

namespace vlm {
namespace {

#ifdef _WIN32
// The helper is copied and started under this name, so on Windows it carries the executable
// suffix.
const std::string kProgram = "Running.exe";
#else
const std::string kProgram = "Running";
#endif

// The first manifest entry names the running program as an "app". Any other id gives
// "none,unused", and Data returns the same three bytes for every id.
class OneEntryStore final : public PayloadStore {
 public:
  std::string ManifestLine(uint32_t id) const override {
    return id == kFirstPayloadEntry ? "app," + kProgram : "none,unused";
  }
  std::span<const uint8_t> Data(uint32_t /*id*/) const override { return bytes_; }

 private:
  std::vector<uint8_t> bytes_{'n', 'e', 'w'};
};

// Registration calls do nothing, so only the file replacement is exercised.
class NoRegistration final : public ServerRegistration {
 public:
  void RegSvr(const std::string& /*sCtl*/) override {}
  void UnRegSvr(const std::string& /*sCtl*/) override {}
};

TEST(PayloadRunningProgram, FileOfARunningProgramIsInUse) {
  test::TempDir app;
  const std::string program = app / kProgram;
  std::filesystem::copy_file(test::HelperPath("vlm_running_program"), program);
  const std::string original = test::ReadFileBytes(program);
  platform::unique_process process;
  // The helper is given the ready and release marker paths. Waiting for the ready marker ensures
  // the program is running before the install.
  ASSERT_EQ(platform::StartHidden(program, {app / "ready", app / "release"}, process), 0);
  ASSERT_TRUE(test::WaitForMarker(app / "ready", process));

  NoRegistration registration;
  // If InstallPayload returns normally, raised stays 0 and the PermissionDenied check fails.
  int32_t raised = 0;
  try {
    InstallPayload(app.Path() + platform::kPathSeparator, OneEntryStore(), registration);
  } catch (const AppError& e) {
    raised = e.Number();
  }
  // The file is compared while the helper still runs and holds it.
  const bool unchanged = test::ReadFileBytes(program) == original;
  test::WriteFileBytes(app / "release", "");
  // The code starts at 1, so a failed wait cannot pass as a clean exit. The helper gets up to
  // 60000 ms to finish after the release marker is written.
  uint32_t exitCode = 1;
  EXPECT_TRUE(platform::WaitProcess(process, 60000, exitCode));

  EXPECT_EQ(raised, err::PermissionDenied);
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(exitCode, 0U);
}

}  // namespace
}  // namespace vlm
