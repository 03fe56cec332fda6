// The daily log shared between processes: the checker appends while another program of
// the product reads or copies the day's file.
#include <gtest/gtest.h>

#include <string>

#include "common/clock.h"
#include "log/crypt_log.h"
#include "platform/process.h"
#include "support/test_support.h"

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

TEST(CryptLogProcesses, TheDaysFileIsAppendedToAndCopiedWhileAnotherProcessHasItOpen) {
  test::TempDir dir;
  CCryptLog log;
  ASSERT_EQ(log.Constructor(dir.Path(), 30, false), 0);
  ASSERT_EQ(log.Add("prima"), 0);
  const std::string marker = dir / "peer-ready";
  platform::unique_process peer;
  ASSERT_EQ(platform::StartHidden(test::HelperPath("vlm_log_peer"), {"hold", log.LogFile(), marker}, peer), 0);
  ASSERT_TRUE(test::Eventually([&] { return PathExists(marker); }, 30000));

  EXPECT_EQ(log.Add("mentre un altro scrive"), 0);
  EXPECT_EQ(log.CopyLog(DefaultClock().Now(), dir / "copia.txt"), 0);
  EXPECT_EQ(ReadFileBytes(dir / "copia.txt"), "prima\r\nmentre un altro scrive\r\n");
  (void)platform::KillProcess(peer);
}

}  // namespace
}  // namespace vlm
