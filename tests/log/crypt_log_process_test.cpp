// The daily log shared between processes: the checker appends while another program of
// the product reads or copies the day's file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/error_numbers.h"
#include "log/crypt_log.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "support/wine.h"

namespace vlm {
namespace {

using test::PathExists;
using test::ReadFileBytes;

int64_t RunPeer(const std::vector<std::string>& args) {
  platform::unique_process peer;
  if (platform::StartHidden(test::HelperPath("vlm_log_peer"), args, peer) != 0) return -1;
  uint32_t exitCode = 0;
  if (!platform::WaitProcess(peer, 60000, exitCode)) return -1;
  return exitCode;
}

TEST(CryptLogProcesses, LinesAppendedByAnotherProcessCopyBackAsPlainText) {
  test::TempDir dir;
  ASSERT_EQ(RunPeer({"add", dir.Path(), "dall'altro processo"}), 0);
  ASSERT_EQ(RunPeer({"add", dir.Path(), "seconda riga \xE8"}), 0);

  CCryptLog log;
  ASSERT_EQ(log.Constructor(dir.Path(), 30), 0);
  ASSERT_EQ(log.Add("da questo processo"), 0);
  CopyLogReport report;
  ASSERT_EQ(log.CopyLog(DefaultClock().Now(), dir / "copia.txt", &report), 0);
  EXPECT_TRUE(report.undecodable.empty());
  // Read just after midnight, the peers' day and this one's may differ: then the copy
  // holds this process's line only.
  const std::string copy = ReadFileBytes(dir / "copia.txt");
  EXPECT_NE(copy.find("da questo processo\r\n"), std::string::npos);
  if (report.lines == 3) {
    EXPECT_EQ(copy, "dall'altro processo\r\nseconda riga \xE8\r\nda questo processo\r\n");
  }
}

// A plain log in `dir` with the line "prima", and a peer that holds its day's file (`how`:
// the peer's hold arguments after the file and its marker), started and holding it.
void StartHoldingPeer(const test::TempDir& dir, CCryptLog& log, const std::vector<std::string>& how,
                      platform::unique_process& peer) {
  ASSERT_EQ(log.Constructor(dir.Path(), 30, false), 0);
  ASSERT_EQ(log.Add("prima"), 0);
  const std::string marker = dir / "peer-ready";
  std::vector<std::string> args = {"hold", log.LogFile(), marker};
  args.insert(args.end(), how.begin(), how.end());
  ASSERT_EQ(platform::StartHidden(test::HelperPath("vlm_log_peer"), args, peer), 0);
  ASSERT_TRUE(test::Eventually([&] { return PathExists(marker); }, 30000));
}

TEST(CryptLogProcesses, TheDaysFileIsAppendedToAndCopiedWhileAnotherProcessHasItOpen) {
  test::TempDir dir;
  CCryptLog log;
  platform::unique_process peer;
  ASSERT_NO_FATAL_FAILURE(StartHoldingPeer(dir, log, {}, peer));

  EXPECT_EQ(log.Add("mentre un altro scrive"), 0);
  EXPECT_EQ(log.CopyLog(DefaultClock().Now(), dir / "copia.txt"), 0);
  EXPECT_EQ(ReadFileBytes(dir / "copia.txt"), "prima\r\nmentre un altro scrive\r\n");
  (void)platform::KillProcess(peer);
}

// Two processes append to one day's file at the same time: every line of each is there,
// whole (a line that mixed with another would not decipher).
TEST(CryptLogProcesses, LinesAppendedAtOnceByTwoProcessesStayWhole) {
  if (test::RunsOnWine()) GTEST_SKIP() << "Wine writes an append of one process at an end another may be writing at";
  test::TempDir dir;
  constexpr int kLines = 1500;
  const std::string texts[] = {"finestra del primo processo", "finestra del secondo processo, un po' pi\xF9 lunga"};
  platform::unique_process peers[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(platform::StartHidden(test::HelperPath("vlm_log_peer"), {"add", dir.Path(), texts[i], std::to_string(kLines)},
                                    peers[i]),
              0);
  }
  for (auto& peer : peers) {
    uint32_t exitCode = 0;
    ASSERT_TRUE(platform::WaitProcess(peer, 120000, exitCode));
    EXPECT_EQ(exitCode, 0u);
  }
  CCryptLog log;
  ASSERT_EQ(log.Constructor(dir.Path(), 30), 0);
  CopyLogReport report;
  ASSERT_EQ(log.CopyLog(DefaultClock().Now(), dir / "copia.txt", &report), 0);
  EXPECT_TRUE(report.undecodable.empty());
  const std::string copy = ReadFileBytes(dir / "copia.txt");
  // Just after midnight the two may write different days: then this day holds fewer.
  int counts[2] = {0, 0};
  size_t start = 0;
  for (size_t end; (end = copy.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = copy.substr(start, end - start);
    if (line == texts[0]) ++counts[0];
    else if (line == texts[1]) ++counts[1];
    else ADD_FAILURE() << "a line neither process wrote: " << line;
  }
  EXPECT_EQ(start, copy.size());
  if (report.lines == 2 * kLines) {
    EXPECT_EQ(counts[0], kLines);
    EXPECT_EQ(counts[1], kLines);
  }
}

// Another program holds the day's file and lets others only read it: an entry cannot be
// written meanwhile (70) and the file keeps its lines; once that program is gone it can.
TEST(CryptLogProcesses, AnotherProcessThatDeniesWritingRefusesTheEntry) {
  test::TempDir dir;
  CCryptLog log;
  platform::unique_process peer;
  ASSERT_NO_FATAL_FAILURE(StartHoldingPeer(dir, log, {"deny-write"}, peer));
  EXPECT_EQ(log.Add("persa"), err::PermissionDenied);
  (void)platform::KillProcess(peer);
  uint32_t exitCode = 0;
  ASSERT_TRUE(platform::WaitProcess(peer, 30000, exitCode));
  EXPECT_EQ(log.Add("dopo"), 0);
  EXPECT_EQ(ReadFileBytes(log.LogFile()), "prima\r\ndopo\r\n");
}

}  // namespace
}  // namespace vlm
