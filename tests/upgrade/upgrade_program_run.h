#pragma once
// Running the built upgrade program VlmUpd unattended ("silent"), as an installer does:
// the installation registered in App Paths, its message boxes recorded through
// VELMORAN_MSGBOX_LOG, and what it leaves in the installation folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "checker/installed_product.h"
#include "common/registry.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "upgrade/upgrade_flow.h"
#include "upgrade/upgrade_messages.h"

namespace vlm::test {

// VlmUpd's exit codes after a silent run.
inline constexpr uint32_t kUpgradeSucceeded = 0;
inline constexpr uint32_t kUpgradeRefused = 1;
inline constexpr uint32_t kUpgradeFailed = 2;

// The box styles the upgrade uses.
inline constexpr uint32_t kStyleNone = platform::mb::Ok;
inline constexpr uint32_t kStyleExclamation = platform::mb::IconExclamation;
inline constexpr uint32_t kStyleInformation = platform::mb::IconInformation;

inline const std::string kPayloadPackVer("1.4.4\0\0\0", 8);

// A file name of this platform's programs.
inline std::string ProgramFile(const std::string& name) { return name + kExe; }

// The files the upgrade replaces, each with the bytes it must have afterwards: the
// programs of this build, the package version file and the hook library where the build
// has one.
inline std::map<std::string, std::string> PayloadFiles() {
  const fs::path bin = BuiltProgramFolder();
  std::map<std::string, std::string> files;
  for (const char* name : {"VelmoranCk", "VelmoranAdm", "Velmoran"}) {
    files[ProgramFile(name)] = ReadFileBytes(Text(bin / ProgramFile(name)));
  }
  files[kPackageVersionFile] = kPayloadPackVer;
  if (PathExists(Text(bin / "SysHook.dll"))) files["SysHook.dll"] = ReadFileBytes(Text(bin / "SysHook.dll"));
  return files;
}

// The configuration the payload writes where an installation has none: the build's.
inline std::string ShippedConfiguration() { return ReadFileBytes(Text(BuiltProgramFolder() / "Velmoran.cfg")); }

// Every file of `folder` (not its subfolders) with its bytes.
inline std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFileBytes(Text(entry.path()));
  }
  return files;
}

// Names whose bytes differ between two folder contents (or that only one of them has).
inline std::vector<std::string> Differences(const std::map<std::string, std::string>& actual,
                                            const std::map<std::string, std::string>& expected) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      names.push_back(name + " missing");
    } else if (found->second != bytes) {
      names.push_back(name + " differs (" + std::to_string(found->second.size()) + " bytes, expected " +
                      std::to_string(bytes.size()) + ")");
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) names.push_back(name + " unexpected");
  }
  return names;
}

// True while a running program holds `path` (a program's own file refuses writing then, on
// both systems).
inline bool ProgramFileInUse(const fs::path& path) {
  platform::File file;
  return platform::OpenFile(Text(path), platform::Access::Write, platform::Share::ReadWrite,
                            platform::Disposition::OpenExisting, file) != 0;
}

// One recorded box as VELMORAN_MSGBOX_LOG writes it: title, text with its line breaks as
// "\n", style in decimal.
inline std::string BoxLine(const std::string& text, uint32_t style) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    escaped += text[i] == '\n' ? std::string("\\n") : std::string(1, text[i]);
  }
  return "VlmUpd\t" + escaped + "\t" + std::to_string(style);
}

namespace upgrade_boxes {
namespace t = test::upgrade_messages;
inline std::vector<std::string> NoInstallation() { return {BoxLine(t::kNoInstallation, kStyleInformation)}; }
inline std::vector<std::string> TooOld(const std::string& version) {
  return {BoxLine(t::TooOld(version), kStyleExclamation)};
}
inline std::vector<std::string> TooNew(const std::string& version) {
  return {BoxLine(t::TooNew(version), kStyleExclamation)};
}
inline std::vector<std::string> Failed(const std::string& description) {
  return {BoxLine(description, kStyleNone), BoxLine(t::kNotDone, kStyleInformation)};
}
inline std::vector<std::string> Succeeded() { return {BoxLine(t::kSuccess, kStyleInformation)}; }
}  // namespace upgrade_boxes

// The logon program's App Paths entry under the local machine, where the upgrade looks for
// the installation. What the machine had there before comes back at the end (Windows: the
// real registry; POSIX: the test's own registry folder, which must be set first).
class AppPathsEntry {
 public:
  AppPathsEntry() {
    existed_ = KeyExists();
    const std::string value = CRegistry().ReadString(platform::kHkeyLocalMachine, kKey, "", kMissing, 4096);
    if (value != kMissing) saved_ = value;
  }
  ~AppPathsEntry() {
    CRegistry registry;
    if (saved_) {
      (void)registry.WriteString(platform::kHkeyLocalMachine, kKey, "", *saved_);
    } else if (existed_) {
      (void)registry.DeleteRegValue(platform::kHkeyLocalMachine, kKey, "");
    } else {
      (void)registry.DeleteRegNodes(platform::kHkeyLocalMachine, kKey);
    }
  }
  AppPathsEntry(const AppPathsEntry&) = delete;
  AppPathsEntry& operator=(const AppPathsEntry&) = delete;

  void Register(const std::string& programPath) {
    ASSERT_EQ(CRegistry().WriteString(platform::kHkeyLocalMachine, kKey, "", programPath), 0);
  }
  // No registered program: the key without its value (or no key, as on a clean machine).
  void Remove() { (void)CRegistry().DeleteRegValue(platform::kHkeyLocalMachine, kKey, ""); }

 private:
  static bool KeyExists() {
    platform::unique_hkey key;
    return platform::RegOpen(platform::kHkeyLocalMachine, kKey, platform::RegAccess::Read, key) == 0;
  }

  static constexpr char kKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velmoran.exe";
  static constexpr char kMissing[] = "\x01<missing>";
  bool existed_ = false;
  std::optional<std::string> saved_;
};

// Runs the built VlmUpd silently, its boxes recorded into a file of the test's folder.
class UpgradeRunner {
 public:
  explicit UpgradeRunner(const TempDir& dir) : boxLog_(dir / "boxes.txt"), boxLogEnv_("VELMORAN_MSGBOX_LOG", boxLog_) {}

  // The exit code; fails the test when the program does not start or does not end within
  // a minute (an accepted run takes 2 s, 4 s with a checker).
  [[nodiscard]] uint32_t Run() const {
    platform::unique_process process;
    const std::string program = Text(BuiltProgramFolder() / ProgramFile("VlmUpd"));
    EXPECT_EQ(platform::StartHidden(program, {"silent"}, process), 0) << program;
    uint32_t exitCode = 0;
    if (process && !platform::WaitProcess(process, 60000, exitCode)) {
      ADD_FAILURE() << "VlmUpd did not end";
      (void)platform::KillProcess(process);
    }
    return exitCode;
  }

  // The boxes shown so far, one line each.
  [[nodiscard]] std::vector<std::string> Boxes() const {
    if (!PathExists(boxLog_)) return {};
    const std::string text = ReadFileBytes(boxLog_);
    std::vector<std::string> lines = SplitLines(text, "\n");
    if (!text.empty() && !text.ends_with('\n')) lines.push_back(text.substr(text.rfind('\n') + 1));
    return lines;
  }

 private:
  std::string boxLog_;
  ScopedEnv boxLogEnv_;
};

// What a silent run needs around it: an installation folder in a folder of the test's, the
// system, Windows and registry folders beside it (so App Paths is the test's own), the
// runner and the command channel. A fixture derives from it and from its test base.
class SilentUpgradeSetting {
 protected:
  // Call from SetUp.
  void PrepareSetting() {
    fs::create_directories(install_);
    ASSERT_EQ(channel_.Create(channel::kName), 0);
  }
  // Call from TearDown.
  void ClearChannel() { channel_.SetItem(""); }

  TempDir dir_;
  fs::path install_ = fs::path(dir_ / "install");
  ScopedEnv systemDir_{"VELMORAN_SYSTEM_DIR", dir_ / "system32"};
  ScopedEnv windowsDir_{"VELMORAN_WINDOWS_DIR", dir_ / "windows"};
  ScopedEnv registryDir_{"VELMORAN_REGISTRY_DIR", dir_ / "registry"};
  AppPathsEntry appPaths_;  // after the registry folder: it reads and restores there
  UpgradeRunner runner_{dir_};
  CMappedFile channel_;
};

// The product installed with a running checker, for upgrades that end it and start the
// new one, with its App Paths entry and the upgrade's runner. The checker an upgrade
// starts is none of the test's processes: at the end it is told to end and awaited until
// it has let go of its file and the store.
class UpgradedInstallation : public InstalledProduct {
 protected:
  explicit UpgradedInstallation(std::string logonProgram) : InstalledProduct(std::move(logonProgram)) {}

  void SetUp() override {
    InstalledProduct::SetUp();
    if (HasFatalFailure()) return;
    appPaths_.Register(Text(install_ / ProgramFile("Velmoran")));
  }

  void TearDown() override {
    StopStartedChecker();
    InstalledProduct::TearDown();
  }

  void StopStartedChecker() {
    const fs::path checker = install_ / ProgramFile("VelmoranCk");
    if (!ProgramFileInUse(checker)) return;
    channel_.SetItem(channel::kShutCk);
    EXPECT_TRUE(Eventually([&] { return !ProgramFileInUse(checker) && !StoreRefusesWriting(); }, 30000))
        << "the checker started by the upgrade did not end";
  }

  // Starts the checker the test owns and waits until it holds the store.
  void StartHoldingChecker() {
    StartChecker();
    ASSERT_TRUE(Eventually([&] { return ChannelReads(channel::kGLockCk) && StoreRefusesWriting(); }))
        << channel_.Item();
  }

  // The checker started afterwards from the installation holds the store, the one the
  // test started having ended.
  void ExpectNewCheckerHoldsTheStore() {
    EXPECT_TRUE(Eventually([&] { return CheckerEnded(); })) << "the old checker ended";
    EXPECT_TRUE(Eventually([&] {
      return ChannelReads(channel::kGLockCk) && StoreRefusesWriting() &&
             ProgramFileInUse(install_ / ProgramFile("VelmoranCk"));
    })) << channel_.Item();
  }

  AppPathsEntry appPaths_;
  UpgradeRunner runner_{dir_};
};

}  // namespace vlm::test
