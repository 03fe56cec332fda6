// A refused logon attempt as the logon program makes it (the store loaded afresh, then the
// account rules), for a name that is no account, a suspended account and a wrong password
// of an active one. The three must cost the same, so that the time an attempt takes tells
// nothing about which names exist: compare their min, median, max and spread.
//   build/linux/bin/logon_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench_spread.h"
#include "common/clock.h"
#include "logon/logon_rules.h"
#include "users/status_user.h"
#include "users/users.h"

namespace {

using vlm::CUsers;

// An office's store with the product's rounds: active accounts and one suspended.
class OfficeStore {
 public:
  OfficeStore()
      : folder_(std::filesystem::temp_directory_path() /
                ("vlm-logon-bench-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(folder_);
    std::unique_ptr<CUsers> users = NewUsers();
    for (int i = 0; i < 10; ++i) (void)users->AddUser("utente" + std::to_string(i), "segreto" + std::to_string(i), 2, 0, 90, 30);
    (void)users->AddUser("mario", "Password1", 1, vlm::CStatusUser::Attivo(), 0, 0);
    (void)users->AddUser("anna", "Password2", 2, vlm::CStatusUser::Sospeso(), 0, 0);
    (void)users->SaveData();
  }
  ~OfficeStore() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  [[nodiscard]] std::unique_ptr<CUsers> NewUsers() const {
    CUsers::Setup setup;
    setup.clock = &clock_;
    setup.storePath = (folder_ / "store.bin").string();
    return std::make_unique<CUsers>(setup);
  }
  [[nodiscard]] const vlm::Clock& Clock() const { return clock_; }

 private:
  std::filesystem::path folder_;
  vlm::ManualClock clock_{vlm::MakeDate(2024, 3, 15, 10, 30, 0)};
};

const OfficeStore& Store() {
  static const OfficeStore store;
  return store;
}

void RefusedAttempt(benchmark::State& state, const std::string& name) {
  const OfficeStore& office = Store();
  for (auto _ : state) {
    std::unique_ptr<CUsers> users = office.NewUsers();
    if (users->GetData() != 0) state.SkipWithError("the store does not load");
    const vlm::logon::LogonCheck check = vlm::logon::CheckLogon(*users, name, "sbagliata", office.Clock().Now());
    if (check.verdict != vlm::logon::Verdict::Refused) state.SkipWithError("the attempt was not refused");
  }
}

// The load alone: what an unknown name cost when only known names had their password verified.
void BM_StoreLoadOnly(benchmark::State& state) {
  const OfficeStore& office = Store();
  for (auto _ : state) {
    std::unique_ptr<CUsers> users = office.NewUsers();
    if (users->GetData() != 0) state.SkipWithError("the store does not load");
  }
}
BENCHMARK(BM_StoreLoadOnly)->Apply([](benchmark::internal::Benchmark* b) { vlm::bench::Spread(b, 30); });

void BM_RefusedAttempt_UnknownName(benchmark::State& state) { RefusedAttempt(state, "nessuno"); }
void BM_RefusedAttempt_SuspendedAccount(benchmark::State& state) { RefusedAttempt(state, "anna"); }
void BM_RefusedAttempt_WrongPassword(benchmark::State& state) { RefusedAttempt(state, "mario"); }

BENCHMARK(BM_RefusedAttempt_UnknownName)->Apply([](benchmark::internal::Benchmark* b) { vlm::bench::Spread(b, 30); });
BENCHMARK(BM_RefusedAttempt_SuspendedAccount)->Apply([](benchmark::internal::Benchmark* b) { vlm::bench::Spread(b, 30); });
BENCHMARK(BM_RefusedAttempt_WrongPassword)->Apply([](benchmark::internal::Benchmark* b) { vlm::bench::Spread(b, 30); });

}  // namespace
