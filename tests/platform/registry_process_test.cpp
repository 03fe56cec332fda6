// Two real processes writing into the same key at the same time lose nothing.
#include <gtest/gtest.h>

#include "platform/process_test_support.h"
#include "platform/registry.h"
#include "platform/registry_sandbox.h"

namespace vlm::platform {
namespace {

// Two helper processes write kCount values each into one sandbox key, one with prefix a and one
// with b; afterwards every value of both, named like b149 and holding b:149, must read back, and
// so must the value set before them.
TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing) {
  constexpr int kCount = 150;
  test::RegistrySandbox sandbox;
  test::TempDir scratch;
  const std::string go = scratch / "go";
  const std::string key_path = sandbox.Key("shared");
  // A value that is there before the writers start must survive them as well.
  {
    unique_hkey key;
    ASSERT_EQ(RegCreate(kHkeyCurrentUser, key_path, key), 0);
    ASSERT_EQ(RegSet(key, "before", regtype::Dword, {1, 2, 3, 4}), 0);
  }

  const unique_process first = test::StartHelper("vlm_reg_writer", {key_path, "a", std::to_string(kCount), go});
  const unique_process second = test::StartHelper("vlm_reg_writer", {key_path, "b", std::to_string(kCount), go});
  ASSERT_TRUE(first && second);
  // The go file is written only once both writers have been started, so that their writes can
  // overlap instead of running one after the other.
  test::WriteFileBytes(go, "go");
  for (const unique_process* writer : {&first, &second}) {
    uint32_t exit_code = 99;
    ASSERT_TRUE(WaitProcess(*writer, 120000, exit_code));
    EXPECT_EQ(exit_code, 0u);
  }

  unique_hkey key;
  ASSERT_EQ(RegOpen(kHkeyCurrentUser, key_path, RegAccess::Read, key), 0);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_EQ(RegQuery(key, "before", 4, type, data), 0);
  for (const std::string prefix : {"a", "b"}) {
    for (int i = 0; i < kCount; ++i) {
      const std::string expected = prefix + ":" + std::to_string(i);
      ASSERT_EQ(RegQuery(key, prefix + std::to_string(i), 100, type, data), 0) << expected;
      // Dropping the last byte removes the terminating zero of the stored string before comparing.
      EXPECT_EQ(std::string(data.begin(), data.end() - 1), expected);
    }
  }
}

// The checker watches its settings for changes that the administration program makes.
TEST(RegistryProcesses, AChangeWatchSeesAChangeMadeByAnotherProcess) {
  test::RegistrySandbox sandbox;
  test::TempDir scratch;
  const std::string go = scratch / "go";
  test::WriteFileBytes(go, "go");
  const std::string key_path = sandbox.Key("settings");
  {
    unique_hkey key;
    ASSERT_EQ(RegCreate(kHkeyCurrentUser, key_path, key), 0);
  }
  RegistryChangeWatch watch(kHkeyCurrentUser, key_path);
  (void)watch.Changed();
  // The discarded call just before clears whatever creating the key may have left pending, so this
  // asserts that the watch starts quiet.
  ASSERT_FALSE(watch.Changed());

  const unique_process writer = test::StartHelper("vlm_reg_writer", {key_path, "w", "1", go});
  ASSERT_TRUE(writer);
  uint32_t exit_code = 99;
  ASSERT_TRUE(WaitProcess(writer, 120000, exit_code));
  ASSERT_EQ(exit_code, 0u);
  // The writer has exited before this check, so the change it made is complete.
  EXPECT_TRUE(watch.Changed());
}

}  // namespace
}  // namespace vlm::platform
