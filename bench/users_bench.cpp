// The user store: loading and saving whole stores (a typical office and the largest store
// the cipher accepts), the cost of a password hash with the product's rounds and of the
// check of a new password, and how many accounts and history entries the store holds. Keys come from the product configuration beside the
// executable; stores go to a scratch folder that is removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench_spread.h"
#include "common/clock.h"
#include "users/users.h"

namespace {

using vlm::CUsers;

// The layered cipher takes texts up to 32767 characters, its enlargement included.
constexpr size_t kLargestText = 32767 - 100;

class ScratchStore {
 public:
  ScratchStore()
      : folder_(std::filesystem::temp_directory_path() /
                ("vlm-users-bench-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ScratchStore() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  [[nodiscard]] std::unique_ptr<CUsers> NewUsers(int32_t iterations = vlm::kPasswordIterations) const {
    CUsers::Setup setup;
    setup.clock = &clock_;
    setup.storePath = (folder_ / "store.bin").string();
    setup.passwordIterations = iterations;
    return std::make_unique<CUsers>(setup);
  }

 private:
  std::filesystem::path folder_;
  vlm::ManualClock clock_{vlm::MakeDate(2024, 3, 15, 10, 30, 0)};
};

void AddAccounts(CUsers& users, int32_t accounts, int32_t history) {
  for (int32_t i = 1; i <= accounts; ++i) {
    (void)users.AddUser("utente" + std::to_string(i), "password" + std::to_string(i), 1 + i % 2, i % 3, 90, 180);
  }
  for (int32_t i = 1; i <= history; ++i) {
    (void)users.AddOld("utente" + std::to_string(i % accounts + 1), "vecchia" + std::to_string(i));
  }
}

// Adds accounts until the account text is exactly as long as the cipher accepts. Every
// record has the same fields, so a record costs its name's length plus a fixed part.
void FillToTheLimit(CUsers& users) {
  const auto add = [&](const std::string& name) { (void)users.AddUser(name, "p", 2, 0, 1, 1); };
  add("x");
  const size_t fixedPart = users.UdtToString().size() - 1;
  for (int32_t i = 0;; ++i) {
    const size_t room = kLargestText - users.UdtToString().size();
    if (room < 2 * (fixedPart + 150)) {
      add(std::string(room - fixedPart, 'z'));
      return;
    }
    add(std::string(120, 'n') + std::to_string(i));
  }
}

// Saves the store once, then times loading and saving it whole.
void TimeLoadAndSave(benchmark::State& state, CUsers& users) {
  if (users.SaveData() != 0) {
    state.SkipWithError("the store does not save");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(users.GetData());
    benchmark::DoNotOptimize(users.SaveData());
  }
  state.counters["accounts"] = users.Count();
  state.counters["history"] = users.OldCount();
  state.counters["store_bytes"] = static_cast<double>(std::filesystem::file_size(users.StorePath()));
}

void BM_LoadAndSave_Office(benchmark::State& state) {
  ScratchStore scratch;
  auto users = scratch.NewUsers(1);  // the rounds do not change what is loaded and saved
  AddAccounts(*users, 150, 250);
  TimeLoadAndSave(state, *users);
}
BENCHMARK(BM_LoadAndSave_Office)->Unit(benchmark::kMillisecond);

void BM_LoadAndSave_Largest(benchmark::State& state) {
  ScratchStore scratch;
  auto users = scratch.NewUsers(1);
  FillToTheLimit(*users);
  // History entries of 150-character names cost under 250 characters each.
  for (int32_t i = 0; users->UdtToString2().size() + 250 <= kLargestText; ++i) {
    (void)users->AddOld(std::string(150, 'h') + std::to_string(i), "p");
  }
  users->ActiveUsr(std::string(kLargestText, 'a'));
  if (users->UdtToString().size() != kLargestText) {
    state.SkipWithError("account text not at the limit");
    return;
  }
  TimeLoadAndSave(state, *users);
}
BENCHMARK(BM_LoadAndSave_Largest)->Unit(benchmark::kMillisecond);

using vlm::bench::Spread;

// A new password's hash with the product's rounds.
void BM_HashOnePassword(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vlm::HashPasswordText("password", vlm::kPasswordIterations));
  state.counters["rounds"] = vlm::kPasswordIterations;
}
BENCHMARK(BM_HashOnePassword)->Apply([](benchmark::internal::Benchmark* b) { Spread(b); });

// What a password change checks: the current password and a history of 10 entries.
void BM_CheckNewPasswordAgainstHistoryOf10(benchmark::State& state) {
  ScratchStore scratch;
  auto users = scratch.NewUsers();
  (void)users->AddUser("utente", "attuale-1", 2, 0, 90, 180);
  users->Index(1);
  for (int32_t i = 0; i < 10; ++i) (void)users->AddOld("utente", "vecchia-" + std::to_string(i));
  for (auto _ : state) {
    benchmark::DoNotOptimize(users->CheckPass("nuova-password"));
    benchmark::DoNotOptimize(users->FindOld("utente", "nuova-password"));
  }
  state.counters["history"] = users->OldCount();
}
BENCHMARK(BM_CheckNewPasswordAgainstHistoryOf10)->Apply([](benchmark::internal::Benchmark* b) { Spread(b); });

// How much the store holds: accounts of typical names, and for a number of accounts how
// many history entries each user can keep before the oldest are dropped (the counters).
void BM_Capacity(benchmark::State& state) {
  const auto accounts = static_cast<int32_t>(state.range(0));
  ScratchStore scratch;
  for (auto _ : state) {
    CUsers::Setup setup;
    setup.storePath = "unused";
    setup.passwordIterations = 1;
    setup.historyDepth = 24;
    CUsers users(setup);
    int32_t maxAccounts = 0;
    while (users.UdtToString().size() <= kLargestText) {
      (void)users.AddUser("utente" + std::to_string(100 + maxAccounts), "password", 2, 0, 90, 180);
      ++maxAccounts;
    }
    state.counters["max_accounts"] = maxAccounts - 1;
    int32_t rounds = 0;
    for (; rounds < 24; ++rounds) {
      for (int32_t i = 0; i < accounts; ++i) (void)users.AddOld("utente" + std::to_string(100 + i), "p" + std::to_string(rounds));
      if (users.UdtToString2().size() > kLargestText) break;
    }
    state.counters["accounts"] = accounts;
    state.counters["history_per_user"] = rounds;
  }
}
BENCHMARK(BM_Capacity)->Arg(50)->Arg(100)->Arg(150)->Arg(200)->Arg(250)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
