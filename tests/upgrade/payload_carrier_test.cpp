// The payload as the build puts it into a program (the carrier helper is built the way the
// upgrade program is): its manifest lines, its bytes against the programs of this build,
// and the install loop run on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "upgrade/payload_store.h"

namespace vlm {
namespace {

#ifdef _WIN32
const std::string kExe = ".exe";
#else
const std::string kExe;
#endif
const std::string kPackVer("1.4.4\0\0\0", 8);

// Runs the carrier with `args` and returns its report.
std::string Carrier(const test::TempDir& dir, std::vector<std::string> args) {
  const std::string report = dir / "report.txt";
  args.push_back(report);
  platform::unique_process process;
  EXPECT_EQ(platform::StartHidden(test::HelperPath("vlm_payload_carrier"), args, process), 0);
  uint32_t exitCode = 0;
  EXPECT_TRUE(platform::WaitProcess(process, 120000, exitCode));
  return test::PathExists(report) ? test::ReadFileBytes(report) : "<no report>";
}

// A program of this build, from bin/ beside the tests' folder tests/bin/.
std::string BuiltProgram(const std::string& name) {
  const std::string helper = test::HelperPath(name);
  const size_t bin = helper.find_last_of(platform::kPathSeparator);
  const size_t tests = helper.find_last_of(platform::kPathSeparator, bin - 1);
  const size_t build = helper.find_last_of(platform::kPathSeparator, tests - 1);
  return helper.substr(0, build + 1) + "bin" + helper.substr(bin);
}

// The build's program folder, with its separator.
std::string BuiltFolder() {
  const std::string checker = BuiltProgram("VelmoranCk");
  return checker.substr(0, checker.find_last_of(platform::kPathSeparator) + 1);
}

// What entry `id` must carry, as bytes.
std::string ExpectedEntry(uint32_t id) {
  switch (id) {
    case 101: return test::ReadFileBytes(BuiltProgram("VelmoranCk"));
    case 102: return test::ReadFileBytes(BuiltProgram("VelmoranAdm"));
    case 103: return kPackVer;
    case 104: return test::ReadFileBytes(BuiltProgram("Velmoran"));
    case 105: return test::ReadFileBytes(BuiltFolder() + "Velmoran.cfg");
    case 106: return test::ReadFileBytes(BuiltFolder() + "SysHook.dll");
    default: return {};
  }
}

struct Entry {
  uint32_t id;
  std::string name;
  std::string action;  // the manifest's third field, when it has one
};

// The programs and PackVer.dat, the configuration where none is installed, and on Windows
// the hook library.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> list = {{101, "VelmoranCk" + kExe, ""}, {102, "VelmoranAdm" + kExe, ""},
                               {103, "PackVer.dat", ""},      {104, "Velmoran" + kExe, ""},
                               {105, "Velmoran.cfg", "keep"}};
    if (kLastPayloadEntry >= 106) list.push_back({106, "SysHook.dll", ""});
    return list;
  }();
  return entries;
}

void ExpectCarried(uint32_t id, const std::string& bytes) {
  const std::string expected = ExpectedEntry(id);
  EXPECT_EQ(bytes.size(), expected.size()) << "entry " << id;
  EXPECT_TRUE(bytes == expected) << "entry " << id << " differs from the built file";
}

TEST(PayloadCarrier, EntriesHoldTheManifestLinesAndTheBuiltFiles) {
  test::TempDir dir;
  for (const Entry& entry : Entries()) {
    SCOPED_TRACE(entry.id);
    EXPECT_EQ(Carrier(dir, {"manifest", std::to_string(entry.id)}),
              "ok\tapp," + entry.name + (entry.action.empty() ? "" : "," + entry.action));
    const std::string data = dir / "data.bin";
    ASSERT_EQ(Carrier(dir, {"data", std::to_string(entry.id), data}), "ok");
    ExpectCarried(entry.id, test::ReadFileBytes(data));
  }
}

TEST(PayloadCarrier, MissingEntryIsRaised) {
  test::TempDir dir;
  const std::string missing = "error\t326\tImpossibile trovare la risorsa con identificatore '";
  const std::string after = std::to_string(kLastPayloadEntry + 1);
  EXPECT_EQ(Carrier(dir, {"manifest", after}), missing + after + "'");
  EXPECT_EQ(Carrier(dir, {"data", "100", dir / "data.bin"}), missing + "100'");
}

TEST(PayloadCarrier, InstallReplacesTheInstalledFilesByThePayload) {
  test::TempDir dir;
  test::TempDir app;
  test::WriteFileBytes(app / "PackVer.dat", "1.1.0\r\nan older package of a longer file\r\n");
  test::WriteFileBytes(app / ("VelmoranCk" + kExe), "an old checker");

  EXPECT_EQ(Carrier(dir, {"install", app.Path()}), "ok");

  for (const Entry& entry : Entries()) {
    SCOPED_TRACE(entry.id);
    ExpectCarried(entry.id, test::ReadFileBytes(app / entry.name));
  }
  // The first line of PackVer.dat is the whole file: the version and three zero characters.
  const std::string packVer = test::ReadFileBytes(app / "PackVer.dat");
  EXPECT_EQ(packVer.size(), 8U);
  EXPECT_EQ(packVer.substr(0, packVer.find_first_of("\r\n")), kPackVer);
}

}  // namespace
}  // namespace vlm
