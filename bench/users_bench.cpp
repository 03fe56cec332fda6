// The user store: loading and saving whole stores (a typical office and the largest store
// the cipher accepts) and the password search over a typical office's accounts, with the
// product's password hash rounds. Keys come from the product configuration beside the
// executable; stores go to a scratch folder that is removed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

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
  auto users = scratch.NewUsers();
  AddAccounts(*users, 150, 250);
  TimeLoadAndSave(state, *users);
}
BENCHMARK(BM_LoadAndSave_Office)->Unit(benchmark::kMillisecond);

void BM_LoadAndSave_Largest(benchmark::State& state) {
  ScratchStore scratch;
  auto users = scratch.NewUsers(1);
  FillToTheLimit(*users);
  // History entries of 150-character names cost under 250 characters each.
  while (users->UdtToString2().size() + 250 <= kLargestText) (void)users->AddOld(std::string(150, 'h'), "p");
  users->ActiveUsr(std::string(kLargestText, 'a'));
  if (users->UdtToString().size() != kLargestText) {
    state.SkipWithError("account text not at the limit");
    return;
  }
  TimeLoadAndSave(state, *users);
}
BENCHMARK(BM_LoadAndSave_Largest)->Unit(benchmark::kMillisecond);

// The worst case of the logon's search: a password that no account has.
void BM_FindPass_150Accounts(benchmark::State& state) {
  ScratchStore scratch;
  auto users = scratch.NewUsers();
  AddAccounts(*users, 150, 0);
  for (auto _ : state) benchmark::DoNotOptimize(users->FindPass("nessuna"));
  state.counters["iterations_per_hash"] = vlm::kPasswordIterations;
}
BENCHMARK(BM_FindPass_150Accounts)->Unit(benchmark::kMillisecond);

void BM_HashOnePassword(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vlm::HashPasswordText("password", vlm::kPasswordIterations));
}
BENCHMARK(BM_HashOnePassword)->Unit(benchmark::kMicrosecond);

}  // namespace
