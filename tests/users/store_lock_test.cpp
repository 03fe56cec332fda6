// The deny-write lock on the store: in one process and between two real processes.
#include <gtest/gtest.h>

#include "common/kor_common.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include "platform/process_test_support.h"
#include "users_test_support.h"

namespace vlm::test {
namespace {

#ifndef _WIN32
uint32_t FileMode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}
#endif

class StoreLock : public StoreTest {
 protected:
  void SetUp() override {
    auto users = NewUsers();
    ASSERT_EQ(users->AddUser("anna", "a", 1, 0, 30, 30), 0);
    ASSERT_FALSE(users->AddOld("anna", "vecchia").has_value());
    ASSERT_EQ(users->SaveData(), 0);
    saved_ = StoreBytes();
  }

  // While someone else holds the lock nothing of the product changes or removes the store.
  void ExpectStoreGuarded() {
    auto other = NewUsers();
    ASSERT_EQ(other->GetData(), 0) << "reading stays possible";
    ASSERT_EQ(other->AddUser("bruno", "b", 2, 0, 30, 30), 0);
    EXPECT_EQ(other->SaveData(), err::PermissionDenied);
    EXPECT_EQ(other->DelOldPassList(), 0);  // its save fails unreported
    EXPECT_EQ(other->DestroyAll(), 0);      // its wipe fails unreported
    EXPECT_NE(KorCommon::KillFile(storePath_, false), 0);
    EXPECT_NE(KorCommon::WipeFile(storePath_, true, 1), 0);
    EXPECT_EQ(StoreBytes(), saved_) << "the store must stay intact";
    std::vector<platform::DirEntry> entries;
    ASSERT_EQ(platform::FindEntries(dir_ / "*", 0, entries), 0);
    EXPECT_EQ(entries.size(), 1u) << "no temporary file may stay behind";
  }

  std::string saved_;
};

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
  holder->LockOnMe(true);
  EXPECT_EQ(holder->LockFile(), 0);
  ASSERT_TRUE(holder->HoldsLock());
  EXPECT_EQ(holder->LockFile(), 0);  // again: unchanged
  ExpectStoreGuarded();
  EXPECT_EQ(holder->UnlockFile(), 0);
  EXPECT_FALSE(holder->HoldsLock());
  auto other = NewUsers();
  ASSERT_EQ(other->GetData(), 0);
  EXPECT_EQ(other->SaveData(), 0);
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
  saved_ = StoreBytes();
  ExpectStoreGuarded();
  users->ActiveUsr(std::string(40000, 'x'));
  EXPECT_NE(users->SaveData(), 0);
  EXPECT_TRUE(users->HoldsLock());
}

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
  TempDir empty;
  CUsers::Setup setup = MakeSetup();
  setup.storePath = empty / "missing.bin";
  CUsers users(setup);
  users.LockOnMe(true);
  EXPECT_EQ(users.LockFile(), 0);
  EXPECT_FALSE(users.HoldsLock());
  EXPECT_EQ(users.DestroyAll(), 0);
  EXPECT_FALSE(PathExists(setup.storePath));
}

TEST_F(StoreLock, AnotherProcessHoldingTheLockKeepsTheStoreIntact) {
  const std::string ready = dir_ / "ready";
  const std::string release = dir_ / "release";
  const platform::unique_process holder = StartHelper("vlm_users_store", {"hold", storePath_, ready, release});
  ASSERT_TRUE(WaitForMarker(ready, holder)) << "the helper did not take the lock";
  (void)platform::DeleteFile(ready);
  ExpectStoreGuarded();
  WriteFileBytes(release, "go");
  uint32_t exitCode = 99;
  ASSERT_TRUE(platform::WaitProcess(holder, 60000, exitCode));
  EXPECT_EQ(exitCode, 0u);
  (void)platform::DeleteFile(release);
  auto users = NewUsers();
  ASSERT_EQ(users->GetData(), 0);
  ASSERT_EQ(users->AddUser("dario", "d", 2, 0, 1, 1), 0);
  EXPECT_EQ(users->SaveData(), 0) << "the lock ends with the process that held it";
}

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
    ASSERT_EQ(users->AddUser(std::string("nuovo-") + c.mode, "n", 2, 0, 1, 1), 0);
    EXPECT_EQ(users->SaveData(), c.saved);
    WriteFileBytes(release, "go");
    uint32_t exitCode = 99;
    ASSERT_TRUE(platform::WaitProcess(other, 60000, exitCode));
    EXPECT_EQ(exitCode, 0u);
    (void)platform::DeleteFile(ready);
    (void)platform::DeleteFile(release);
    auto reloaded = NewUsers();
    ASSERT_EQ(reloaded->GetData(), 0);
    EXPECT_EQ(reloaded->FindUser(std::string("nuovo-") + c.mode, false) != 0, c.saved == 0);
  }
}

#ifndef _WIN32
TEST_F(StoreTest, TheStoreIsCreatedForItsOwnerOnlyAndASaveKeepsItsModeAndOwner) {
  auto users = NewUsers();
  ASSERT_EQ(users->AddUser("anna", "a", 1, 0, 30, 30), 0);
  ASSERT_EQ(users->SaveData(), 0);
  EXPECT_EQ(FileMode(storePath_), 0600u);
  ASSERT_EQ(::chmod(storePath_.c_str(), 0640), 0);
  ASSERT_EQ(users->SaveData(), 0);
  EXPECT_EQ(FileMode(storePath_), 0640u);
}
#else
TEST_F(StoreTest, ASaveKeepsTheStoresAttributes) {
  auto users = NewUsers();
  ASSERT_EQ(users->AddUser("anna", "a", 1, 0, 30, 30), 0);
  ASSERT_EQ(users->SaveData(), 0);
  const uint32_t hiddenSystem = platform::attr::Hidden | platform::attr::System;
  ASSERT_EQ(platform::SetAttributes(storePath_, hiddenSystem), 0);
  ASSERT_EQ(users->SaveData(), 0);
  uint32_t attributes = 0;
  ASSERT_EQ(platform::GetAttributes(storePath_, attributes), 0);
  EXPECT_EQ(attributes & hiddenSystem, hiddenSystem);
}
#endif

// A store written by one run of a program loads in the next run, on the same machine and
// with the same regional settings.
TEST_F(StoreTest, AStoreWrittenByOneRunLoadsInTheNext) {
  ASSERT_EQ(RunHelper("vlm_users_store", {"write", storePath_}), 0);
  ASSERT_TRUE(PathExists(storePath_));
  EXPECT_EQ(RunHelper("vlm_users_store", {"check", storePath_}), 0);
}

}  // namespace
}  // namespace vlm::test
