// The checker and the logon program against a second user of the machine and a hostile
// file system: names of theirs taken by someone else, objects that are not theirs, FIFOs
// where files belong. POSIX: the Windows build keeps session-local named objects.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "checker/installed_product.h"
#include "support/another_user.h"
#include "support/syslog_socket.h"

namespace vlm {
namespace {

using test::Eventually;
using test::Text;
namespace fs = std::filesystem;

class CheckerAgainstOthers : public test::InstalledProduct {
 protected:
  CheckerAgainstOthers() : InstalledProduct(test::HelperPath("vlm_logon_standin")) {}

  // Runs `program` with `arguments` behind the command `prefix` (env, timeout); its exit
  // status, its standard error in `said`.
  int RunProgram(const std::string& prefix, const fs::path& program, const std::string& arguments, std::string& said) {
    const std::string saidPath = Text(dir_ / "said.txt");
    const int status = std::system(
        (prefix + " '" + Text(program) + "' " + arguments + " 2>'" + saidPath + "' </dev/null").c_str());
    said = test::ReadFileBytes(saidPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A private folder for the per-user objects, as a session's XDG_RUNTIME_DIR is.
  std::string RuntimeFolder() {
    const std::string folder = Text(dir_ / "runtime");
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    return folder;
  }
};

// What the old names in /dev/shm allowed: a second user created the checker's and the
// lock screen's names and the channel's, and both programs ended at once, silently.
TEST_F(CheckerAgainstOthers, NamesTakenByASecondUserStopNeitherTheCheckerNorTheLock) {
  if (!test::CanActAsAnotherUser()) GTEST_SKIP() << "acting as a second user needs root";
  const std::string uid = std::to_string(::geteuid());
  const std::vector<std::string> oldNames = {"/velmoran-" + uid + "-i-VelmoranCk", "/velmoran-" + uid + "-i-Velmoran-Logon",
                                             "/velmoran-" + uid + "-g-Vlmr-Com", "/velmoran-" + uid + "-m-Vlmr-Com"};
  const int planted = test::AsAnotherUser([&] {
    int count = 0;
    for (const std::string& name : oldNames) {
      const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0644);
      if (fd >= 0) ::close(fd), ++count;
    }
    return count;
  });
  EXPECT_GE(planted, 0) << "the second user ran";

  StartChecker({"debug"});
  EXPECT_TRUE(Eventually([&] { return ChannelReads(channel::kGLockCk) && StoreRefusesWriting(); }))
      << channel_.Item() << ": the checker runs and guards the store";
  // The lock screen's name is free for it: the single-instance claim the logon program makes.
  EXPECT_EQ(test::RunHelper("vlm_proc_instance", {"Velmoran-Logon"}), 0);

  for (const std::string& name : oldNames) {
    struct stat info {};
    const std::string path = "/dev/shm" + name;
    if (::stat(path.c_str(), &info) == 0 && info.st_uid == test::kAnotherUid) ::shm_unlink(name.c_str());
  }
}

// An object under the program's own name that is not the user's own regular file: an
// error said on standard error and recorded in the system's log, exit code 1, never the
// silent end of a second instance.
TEST_F(CheckerAgainstOthers, AnObjectThatIsNotTheUsersOwnIsReportedNotTakenForARunningProgram) {
  struct Plant {
    const char* what;
    std::function<bool(const std::string&)> make;
  };
  std::vector<Plant> plants = {{"a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }}};
  if (test::CanActAsAnotherUser()) {
    plants.push_back({"a file of another user", [](const std::string& path) {
                        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
                        if (fd < 0) return false;
                        ::close(fd);
                        return ::chown(path.c_str(), test::kAnotherUid, test::kAnotherGid) == 0;
                      }});
  }
  const struct {
    std::string program;
    std::string object;
    std::string said;
    std::string logged;
  } programs[] = {
      {"VelmoranCk", "velmoran-i-VelmoranCk",
       "VelmoranCk: impossibile verificare se il controllo attivit\xC3\xA0 \xC3\xA8 gi\xC3\xA0 in esecuzione: nome "
       "dell'istanza non utilizzabile (errore 13).\n",
       "VelmoranCk: Avvio del controllo attivit\xC3\xA0 fallito: impossibile verificare se il controllo attivit\xC3\xA0 "
       "\xC3\xA8 gi\xC3\xA0 in esecuzione: nome dell'istanza non utilizzabile (errore 13). La postazione non viene "
       "bloccata per inattivit\xC3\xA0."},
      {"Velmoran", "velmoran-i-Velmoran-Logon",
       "Velmoran: impossibile verificare se il blocco \xC3\xA8 gi\xC3\xA0 mostrato: nome dell'istanza non "
       "utilizzabile (errore 13).\n",
       "Velmoran: Blocco della postazione non avviato: impossibile verificare se il blocco \xC3\xA8 gi\xC3\xA0 "
       "mostrato: nome dell'istanza non utilizzabile (errore 13)."},
  };
  const std::string runtime = RuntimeFolder();
  for (const auto& program : programs) {
    for (const Plant& plant : plants) {
      SCOPED_TRACE(program.program + ", " + plant.what);
      const std::string object = runtime + "/" + program.object;
      ::unlink(object.c_str());
      ASSERT_TRUE(plant.make(object));
      test::SyslogSocket syslog(dir_);
      ASSERT_TRUE(syslog.Bound());
      std::string said;
      EXPECT_EQ(RunProgram("env XDG_RUNTIME_DIR='" + runtime + "'", test::BuiltProgramFolder() / program.program, "", said), 1);
      EXPECT_EQ(said, program.said);
      EXPECT_TRUE(Eventually([&] { return syslog.Has(program.logged); }))
          << ::testing::PrintToString(syslog.Received());
      ::unlink(object.c_str());
    }
  }
}

// A FIFO in place of the store or of a registry file: the checker reads neither, runs on,
// and still ends on SIGTERM.
TEST_F(CheckerAgainstOthers, AFifoInPlaceOfTheStoreOrARegistryFileHangsNothing) {
  std::vector<std::string> registryFiles;
  for (const auto& entry : fs::directory_iterator(dir_ / "registry")) registryFiles.push_back(Text(entry.path()));
  ASSERT_FALSE(registryFiles.empty());
  const struct {
    const char* what;
    std::vector<std::string> paths;
  } cases[] = {{"the store", {storePath_}}, {"the registry files", registryFiles}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& path : c.paths) {
      ::unlink(path.c_str());
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    }
    // Three ticks, then SIGTERM; SIGKILL 10 s later would mean it did not heed it.
    std::string said;
    EXPECT_EQ(RunProgram("timeout -s TERM -k 10 3", install_ / "VelmoranCk", "debug", said), 124) << said;
    for (const std::string& path : c.paths) ::unlink(path.c_str());
  }
}

}  // namespace
}  // namespace vlm
#endif
