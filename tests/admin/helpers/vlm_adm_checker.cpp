// A stand-in for the activity checker in the hand-over tests: it guards a user store and
// answers the command channel by the checker's rules, ticking every 300 ms (the real one: every second).
//   vlm_adm_checker <store> <marker> <journal> [mute]
// It takes the store, creates <marker> and then appends to <journal> one word per request
// it serves: "unlock" (handed over, "Free" written), "lock" (taken back on "Lock-Please"),
// "take" (taken on "Free" or an empty channel). With "mute" it never answers. It ends on
// "ShutCk" (exit 0), or after 60 s (exit 3); exit 1 when the channel cannot be opened.
#include <cstdio>
#include <string>

#include "common/channel.h"
#include "common/mapped_file.h"
#include "platform/process.h"
#include "users/users.h"

namespace {

constexpr int kTickMs = 300;
constexpr int kMaxTicks = 200;
constexpr int kReleaseAttempts = 11;

void Append(const std::string& path, const std::string& word) {
  if (std::FILE* file = std::fopen(path.c_str(), "ab")) {
    std::fputs((word + "\n").c_str(), file);
    std::fclose(file);
  }
}

// The release attempts of a tick: UnlockFile always succeeds, so the first one does.
template <typename OnReleased>
void ReleaseAttempts(vlm::CUsers& users, OnReleased onReleased) {
  for (int attempt = 0; attempt < kReleaseAttempts; ++attempt) {
    if (users.UnlockFile() == 0) {
      onReleased();
      return;
    }
    vlm::platform::Sleep(100);
  }
}

}  // namespace

int main(int argc, char** argv) {
  vlm::platform::SetArguments(argc, argv);
  if (argc < 4) return 2;
  const std::string journal = argv[3];
  const bool mute = argc > 4 && std::string(argv[4]) == "mute";

  vlm::CMappedFile channel;
  if (channel.Create(vlm::channel::kName) != 0) return 1;
  vlm::CUsers::Setup setup;
  setup.storePath = argv[1];
  vlm::CUsers users(setup);

  // The first tick of a checker on a fresh channel: it takes the store.
  channel.SetItem(vlm::channel::kGLockCk);
  users.LockOnMe(true);
  (void)users.UnlockFile();
  (void)users.LockFile();
  (void)users.GetData();
  if (std::FILE* marker = std::fopen(argv[2], "wb")) std::fclose(marker);

  for (int tick = 0; tick < kMaxTicks; ++tick) {
    vlm::platform::Sleep(kTickMs);
    if (mute) continue;
    const std::string value = channel.Item();
    if (value == vlm::channel::kLockPlease) {
      users.LockOnMe(true);
      ReleaseAttempts(users, [&] {
        channel.SetItem(vlm::channel::kGLockCk);
        (void)users.LockFile();
      });
      (void)users.GetData();
      Append(journal, "lock");
    } else if (value == vlm::channel::kUnlockPlease) {
      users.LockOnMe(true);
      ReleaseAttempts(users, [&] {
        (void)users.UnlockFile();
        channel.SetItem(vlm::channel::kFree);
      });
      users.LockOnMe(false);
      Append(journal, "unlock");
    } else if (value.empty() || value == vlm::channel::kFree) {
      channel.SetItem(vlm::channel::kGLockCk);
      users.LockOnMe(true);
      ReleaseAttempts(users, [&] {
        channel.SetItem(vlm::channel::kGLockCk);
        (void)users.LockFile();
      });
      (void)users.GetData();
      Append(journal, "take");
    } else if (value == vlm::channel::kShutCk) {
      return 0;
    }
  }
  if (channel.Item() == vlm::channel::kGLockCk) channel.SetItem(vlm::channel::kFree);
  return 3;
}
