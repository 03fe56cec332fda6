// The deny-write lock on the store: in one process and between two real processes.
#include <gtest/gtest.h>

#include "common/kor_common.h"
#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include "platform/process_test_support.h"
#include "users_test_support.h"

namespace vlm::test {
namespace {

#ifndef _WIN32
// Returns the permission bits of the file, including the setuid, setgid and sticky bits. A failed
// stat is recorded as a test failure, and the zeroed struct then yields 0.
uint32_t FileMode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}
#endif

// Each test starts from a saved store that already holds an account and a history entry, so a
// guarded store has real content to lose.
class StoreLock : public StoreTest {
 protected:
  void SetUp() override {
    auto users = NewUsers();
    ASSERT_EQ(users->AddUser("anna", "a", 1, 0, 30, 30), 0);
    ASSERT_FALSE(users->AddOld("anna", "vecchia").has_value());
    ASSERT_EQ(users->SaveData(), 0);
    // The exact bytes after this save; ExpectStoreGuarded compares against them.
    saved_ = StoreBytes();
  }

  // While someone else holds the lock nothing of the product changes or removes the store.
  void ExpectStoreGuarded() {
    // A second CUsers on the same path stands for any other opener of the product. It may load the
    // store, but every writing or deleting path must leave the store untouched.
    auto other = NewUsers();
    ASSERT_EQ(other->GetData(), 0) << "reading stays possible";
    // Adding only changes memory, so it succeeds; the refusal shows up at the write-back, as
    // PermissionDenied.
    ASSERT_EQ(other->AddUser("bruno", "b", 2, 0, 30, 30), 0);
    EXPECT_EQ(other->SaveData(), err::PermissionDenied);
    EXPECT_EQ(other->DelOldPassList(), 0);  // its save fails unreported
    EXPECT_EQ(other->DestroyAll(), 0);      // its wipe fails unreported
    // The file helpers, called directly on the path, report nonzero instead of removing or wiping
    // the store.
    EXPECT_NE(KorCommon::KillFile(storePath_, false), 0);
    EXPECT_NE(KorCommon::WipeFile(storePath_, true, 1), 0);
    EXPECT_EQ(StoreBytes(), saved_) << "the store must stay intact";
    std::vector<platform::DirEntry> entries;
    // The folder holds only store.bin here, so any extra entry would be a copy left by one of the
    // refused writes.
    ASSERT_EQ(platform::FindEntries(dir_ / "*", 0, entries), 0);
    EXPECT_EQ(entries.size(), 1u) << "no temporary file may stay behind";
  }

  // Overwritten by tests that save new content before calling ExpectStoreGuarded.
  std::string saved_;
};

// Without LockOnMe(true), neither LockFile nor GetData takes the lock, though LockFile still
// returns 0, so another instance can save freely.
TEST_F(StoreLock, WithoutLockOnMeNothingIsHeld) {
  auto users = NewUsers();
  EXPECT_EQ(users->LockFile(), 0);
  EXPECT_FALSE(users->HoldsLock());
  ASSERT_EQ(users->GetData(), 0);
  EXPECT_FALSE(users->HoldsLock());
  auto other = NewUsers();
  EXPECT_EQ(other->SaveData(), 0);
}

TEST_F(StoreLock, AHeldLockRefusesWritesAndDeletionsOfOtherOpeners) {
  auto holder = NewUsers();
  // Lock management must be switched on before LockFile takes anything.
  holder->LockOnMe(true);
  EXPECT_EQ(holder->LockFile(), 0);
  ASSERT_TRUE(holder->HoldsLock());
  EXPECT_EQ(holder->LockFile(), 0);  // again: unchanged
  ExpectStoreGuarded();
  // Releasing lets a fresh instance load and save again.
  EXPECT_EQ(holder->UnlockFile(), 0);
  EXPECT_FALSE(holder->HoldsLock());
  auto other = NewUsers();
  ASSERT_EQ(other->GetData(), 0);
  EXPECT_EQ(other->SaveData(), 0);
}

// A writer that has the store open for a moment refuses the lock: LockFile still gives
// 0, and LockRefused says so until a later LockFile takes it.
TEST_F(StoreLock, ALockRefusedByAnOpenWriterIsToldAndTakenOnceItCloses) {
  auto holder = NewUsers();
  holder->LockOnMe(true);
  {
    // Opened for writing with read and write sharing, so the holder's deny-write lock cannot be
    // granted while this handle lives.
    platform::File writer;
    ASSERT_EQ(platform::OpenFile(storePath_, platform::Access::Write, platform::Share::ReadWrite,
                                 platform::Disposition::OpenExisting, writer),
              0);
    EXPECT_EQ(holder->LockFile(), 0);
    EXPECT_FALSE(holder->HoldsLock());
    EXPECT_TRUE(holder->LockRefused());
    EXPECT_EQ(holder->GetData(), 0) << "reading goes on";
    // GetData tries for the lock too, and while the writer stays open LockRefused remains true.
    EXPECT_TRUE(holder->LockRefused()) << "its lock taken again is refused as well";
  }
  // The writer's handle closed at the end of the scope, so this LockFile succeeds and clears
  // LockRefused.
  EXPECT_EQ(holder->LockFile(), 0);
  EXPECT_TRUE(holder->HoldsLock());
  EXPECT_FALSE(holder->LockRefused());
  EXPECT_EQ(holder->UnlockFile(), 0);
  EXPECT_FALSE(holder->LockRefused());
}

TEST_F(StoreLock, LoadAndSaveGiveTheLockBackOnSuccessAndFailure) {
  auto users = NewUsers();
  users->Constructor(false);  // turns lock management on whatever it is given
  ASSERT_TRUE(users->LockOnMe());
  ASSERT_EQ(users->GetData(), 0);
  EXPECT_TRUE(users->HoldsLock());
  ASSERT_EQ(users->AddUser("carla", "c", 2, 0, 1, 1), 0);
  ASSERT_EQ(users->SaveData(), 0);
  EXPECT_TRUE(users->HoldsLock());
  // Carla was added, so the guard must compare against the new bytes.
  saved_ = StoreBytes();
  ExpectStoreGuarded();
  // The test expects an active-user name of 40000 characters to make the save fail, and the lock
  // must survive that failure.
  users->ActiveUsr(std::string(40000, 'x'));
  EXPECT_NE(users->SaveData(), 0);
  EXPECT_TRUE(users->HoldsLock());
}

// While LockOnMe is false, UnlockFile returns 0 but releases nothing. Only after LockOnMe(true)
// does it release, and destroying the object releases a lock taken before LockOnMe was turned off.
TEST_F(StoreLock, TurningLockOnMeOffKeepsTheLockUntilItIsOnAgainOrTheObjectEnds) {
  auto users = NewUsers();
  users->LockOnMe(true);
  (void)users->LockFile();
  users->LockOnMe(false);
  EXPECT_EQ(users->UnlockFile(), 0);
  EXPECT_TRUE(users->HoldsLock());
  users->LockOnMe(true);
  (void)users->UnlockFile();
  EXPECT_FALSE(users->HoldsLock());
  (void)users->LockFile();
  users->LockOnMe(false);
  users.reset();  // the end of the object releases it
  auto other = NewUsers();
  EXPECT_EQ(other->SaveData(), 0);
}

TEST_F(StoreLock, LockFileFindsNoStoreAndHoldsNothing) {
  // A separate empty folder, so the store path really does not exist.
  TempDir empty;
  CUsers::Setup setup = MakeSetup();
  setup.storePath = empty / "missing.bin";
  CUsers users(setup);
  users.LockOnMe(true);
  // With no store there is nothing to lock: LockFile returns 0, holds nothing, and DestroyAll
  // creates no file.
  EXPECT_EQ(users.LockFile(), 0);
  EXPECT_FALSE(users.HoldsLock());
  EXPECT_EQ(users.DestroyAll(), 0);
  EXPECT_FALSE(PathExists(setup.storePath));
}

TEST_F(StoreLock, AnotherProcessHoldingTheLockKeepsTheStoreIntact) {
  const std::string ready = dir_ / "ready";
  const std::string release = dir_ / "release";
  // The helper gets the store path and two marker paths; the test waits for the ready marker and
  // later writes the release marker.
  const platform::unique_process holder = StartHelper("vlm_users_store", {"hold", storePath_, ready, release});
  ASSERT_TRUE(WaitForMarker(ready, holder)) << "the helper did not take the lock";
  (void)platform::DeleteFile(ready);
  ExpectStoreGuarded();
  WriteFileBytes(release, "go");
  // Starts nonzero, so the check against 0 can pass only if WaitProcess wrote the real exit code.
  uint32_t exitCode = 99;
  ASSERT_TRUE(platform::WaitProcess(holder, 60000, exitCode));
  EXPECT_EQ(exitCode, 0u);
  (void)platform::DeleteFile(release);
  auto users = NewUsers();
  ASSERT_EQ(users->GetData(), 0);
  ASSERT_EQ(users->AddUser("dario", "d", 2, 0, 1, 1), 0);
  EXPECT_EQ(users->SaveData(), 0) << "the lock ends with the process that held it";
}

// A helper that only reads must let the save through (0), while one holding the lock must make it
// fail with PermissionDenied.
TEST_F(StoreLock, AReaderInAnotherProcessDoesNotStopASaveAndALockHolderDoes) {
  const struct {
    const char* mode;
    int32_t saved;
  } cases[] = {{"read", 0}, {"hold", err::PermissionDenied}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string ready = dir_ / "ready";
    const std::string release = dir_ / "release";
    const platform::unique_process other = StartHelper("vlm_users_store", {c.mode, storePath_, ready, release});
    ASSERT_TRUE(WaitForMarker(ready, other)) << "the helper did not open the store";
    auto users = NewUsers();
    ASSERT_EQ(users->GetData(), 0);
    // The mode is part of the name, so each pass adds a distinct account.
    ASSERT_EQ(users->AddUser(std::string("nuovo-") + c.mode, "n", 2, 0, 1, 1), 0);
    EXPECT_EQ(users->SaveData(), c.saved);
    // The release marker is written only after the save, so the helper is still holding the store
    // during SaveData.
    WriteFileBytes(release, "go");
    uint32_t exitCode = 99;
    ASSERT_TRUE(platform::WaitProcess(other, 60000, exitCode));
    EXPECT_EQ(exitCode, 0u);
    (void)platform::DeleteFile(ready);
    (void)platform::DeleteFile(release);
    auto reloaded = NewUsers();
    ASSERT_EQ(reloaded->GetData(), 0);
    // The new account is found after reloading exactly when the save was expected to succeed.
    EXPECT_EQ(reloaded->FindUser(std::string("nuovo-") + c.mode, false) != 0, c.saved == 0);
  }
}

#ifndef _WIN32
// A first save creates the store with mode 0600. After each chmod, the next save must keep 0644,
// 0640 or 0600 as it finds them.
TEST_F(StoreTest, TheStoreIsCreatedForItsOwnerOnlyAndASaveKeepsItsModeAndOwner) {
  auto users = NewUsers();
  ASSERT_EQ(users->AddUser("anna", "a", 1, 0, 30, 30), 0);
  ASSERT_EQ(users->SaveData(), 0);
  EXPECT_EQ(FileMode(storePath_), 0600u);
  for (const uint32_t mode : {0644u, 0640u, 0600u}) {
    ASSERT_EQ(::chmod(storePath_.c_str(), mode), 0);
    ASSERT_EQ(users->SaveData(), 0);
    EXPECT_EQ(FileMode(storePath_), mode) << "a save must keep the mode it finds";
  }
}

// Someone who may read the store but not write it, in a process of its own under an
// unprivileged user: the product's own lock, or read locks over the whole file range
// (which anyone who can read may place).
enum class ReadersLock { TheProducts, EverywhereByHand };

// Forks a child that gives up root and holds a read lock on the store. Pipe "up" carries the
// child's one-character answer. Pipe "down" is never written: closing its write end lets the
// child's blocking read return, and the child then exits.
class ReadOnlyUser {
 public:
  static constexpr uid_t kNobody = 65534;
  // 'o' held, 'n' the file cannot be reached as that user, anything else a failure.
  char Start(const std::string& path, ReadersLock how) {
    int up[2];
    int down[2];
    // 'p' is returned when a pipe cannot be made, and no child is forked.
    if (::pipe(up) != 0 || ::pipe(down) != 0) return 'p';
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      // The child reports, then blocks on the down pipe with the file still open. It leaves
      // through _exit, so the parent's atexit handlers and static destructors do not run in the
      // child.
      char answer = HoldAsNobody(path, how);
      (void)!::write(up[1], &answer, 1);
      (void)!::read(down[0], &answer, 1);  // until the test ends it
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    // Kept until the destructor; it is the only way to let the child go.
    release_ = down[1];
    char answer = 'f';
    // If the child dies before answering, read returns 0 and the answer stays 'f'.
    if (::read(up[0], &answer, 1) != 1) answer = 'f';
    ::close(up[0]);
    return answer;
  }
  // Closing release_ gives the child end-of-file so it exits, and waitpid reaps it. If pid_ is
  // still -1, fork was never reached.
  ~ReadOnlyUser() {
    if (pid_ <= 0) return;
    ::close(release_);
    int status = 0;
    (void)::waitpid(pid_, &status, 0);
  }

 private:
  static char HoldAsNobody(const std::string& path, ReadersLock how) {
    // Groups are dropped first and the gid is set before the uid, because after setuid the process
    // no longer has the privilege to change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 'u';
    // 'n' makes the caller skip the test rather than fail it.
    if (::access(path.c_str(), R_OK) != 0) return 'n';
    if (::access(path.c_str(), W_OK) == 0) return 'w';  // not what the test is about
    if (how == ReadersLock::TheProducts) {
      // Static, so the open file, and with it the lock, outlives this function while the child
      // waits on the pipe.
      static platform::File held;  // kept until the process ends
      return platform::OpenFile(path, platform::Access::Read, platform::Share::Read,
                                platform::Disposition::OpenExisting, held) == 0
                 ? 'o'
                 : 'l';
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Value-initialized, so l_start and l_len are 0; a length of 0 makes the lock reach every
    // offset.
    struct flock all {};
    all.l_type = F_RDLCK;
    all.l_whence = SEEK_SET;  // from the first byte to beyond any offset
    // F_OFD_SETLK does not wait, and 'o' comes back only if both the open and the lock succeed.
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &all) == 0 ? 'o' : 'l';
  }

  pid_t pid_ = -1;
  int release_ = -1;
};

TEST_F(StoreLock, AUserWhoMayOnlyReadTheStoreCannotStopASave) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs a test run as root";
  // Lets the unprivileged user reach the store inside the folder.
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  for (const ReadersLock how : {ReadersLock::TheProducts, ReadersLock::EverywhereByHand}) {
    SCOPED_TRACE(how == ReadersLock::TheProducts ? "the product's lock" : "read locks everywhere");
    // Set again on each pass, so the reader may read the store but not write it.
    ASSERT_EQ(::chmod(storePath_.c_str(), 0644), 0);
    // Destroyed at the end of each pass, which ends that reader's child before the next one
    // starts.
    ReadOnlyUser reader;
    const char held = reader.Start(storePath_, how);
    if (held == 'n') GTEST_SKIP() << "the test folder cannot be reached by user " << ReadOnlyUser::kNobody;
    ASSERT_EQ(held, 'o') << "the reader did not get its lock";

    auto users = NewUsers();
    ASSERT_EQ(users->GetData(), 0);
    ASSERT_EQ(users->AddUser(how == ReadersLock::TheProducts ? "bruno" : "carla", "b", 2, 0, 30, 30), 0);
    EXPECT_EQ(users->SaveData(), 0);
    // The save must also keep the mode it found while a reader held its lock.
    EXPECT_EQ(FileMode(storePath_), 0644u);
    // The reader's lock on the store it opened stops no save of the store that replaced it either.
    EXPECT_EQ(users->SaveData(), 0);
  }
}

// A reader holding the product's read lock must not stop the owner from taking its deny-write lock
// and guarding the store.
TEST_F(StoreLock, AReadersLockOfTheProductLeavesTheOwnersLockWorking) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs a test run as root";
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(storePath_.c_str(), 0644), 0);
  ReadOnlyUser reader;
  const char held = reader.Start(storePath_, ReadersLock::TheProducts);
  if (held == 'n') GTEST_SKIP() << "the test folder cannot be reached by user " << ReadOnlyUser::kNobody;
  ASSERT_EQ(held, 'o');
  auto holder = NewUsers();
  holder->LockOnMe(true);
  ASSERT_EQ(holder->GetData(), 0);
  ASSERT_TRUE(holder->HoldsLock());
  ExpectStoreGuarded();
}
#else
TEST_F(StoreTest, ASaveKeepsTheStoresAttributes) {
  auto users = NewUsers();
  ASSERT_EQ(users->AddUser("anna", "a", 1, 0, 30, 30), 0);
  ASSERT_EQ(users->SaveData(), 0);
  // Both attributes must still be set after the next save.
  const uint32_t hiddenSystem = platform::attr::Hidden | platform::attr::System;
  ASSERT_EQ(platform::SetAttributes(storePath_, hiddenSystem), 0);
  ASSERT_EQ(users->SaveData(), 0);
  uint32_t attributes = 0;
  ASSERT_EQ(platform::GetAttributes(storePath_, attributes), 0);
  EXPECT_EQ(attributes & hiddenSystem, hiddenSystem);
}
#endif

// Copies of the store that saves killed midway left behind go at the next save; names
// that only look alike stay.
TEST_F(StoreTest, ASaveRemovesTheCopiesThatEarlierSavesLeftBehind) {
  auto users = NewUsers();
  ASSERT_EQ(users->AddUser("anna", "a", 1, 0, 30, 30), 0);
  ASSERT_EQ(users->SaveData(), 0);
  const std::vector<std::string> copies = {storePath_ + ".~0A1B2C3D.tmp", storePath_ + ".~DEADBEEF.tmp"};
  const std::vector<std::string> others = {storePath_ + ".~0A1B2C3.tmp", storePath_ + ".~0A1B2C3X.tmp",
                                           dir_ / "altro.bin.~0A1B2C3D.tmp", storePath_ + ".~0A1B2C3D.tmp.bak"};
  for (const std::string& path : copies) WriteFileBytes(path, StoreBytes());
  for (const std::string& path : others) WriteFileBytes(path, "altro");
  ASSERT_EQ(users->SaveData(), 0);
  for (const std::string& path : copies) EXPECT_FALSE(PathExists(path)) << path;
  for (const std::string& path : others) EXPECT_TRUE(PathExists(path)) << path;
}

// A store written by one run of a program loads in the next run, on the same machine and
// with the same regional settings.
TEST_F(StoreTest, AStoreWrittenByOneRunLoadsInTheNext) {
  ASSERT_EQ(RunHelper("vlm_users_store", {"write", storePath_}), 0);
  ASSERT_TRUE(PathExists(storePath_));
  EXPECT_EQ(RunHelper("vlm_users_store", {"check", storePath_}), 0);
}

}  // namespace
}  // namespace vlm::test
