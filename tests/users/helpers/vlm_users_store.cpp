// A second product process on the user store, for the cross-process tests.
//   vlm_users_store hold <store> <ready-marker> <release-marker>
//     loads the store with the lock managed, marks that it holds the lock, and keeps it
//     until the release marker appears (at most 60 s).
//   vlm_users_store read <store> <ready-marker> <release-marker>
//     keeps the store open as a reader does, likewise.
//   vlm_users_store write <store>   writes the reference store.
//   vlm_users_store check <store>   loads it and exits 0 when it reads back unchanged.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "common/clock.h"
#include "common/kor_common.h"
#include "platform/process.h"
#include "users/users.h"

namespace {

using vlm::CUsers;
using vlm::MakeDate;

const vlm::ManualClock kClock(MakeDate(2024, 2, 29, 23, 59, 58));

CUsers::Setup SetupFor(const std::string& store) {
  CUsers::Setup setup;
  setup.clock = &kClock;
  setup.storePath = store;
  setup.passwordIterations = 5;
  return setup;
}

void WaitForRelease(const std::string& ready, const std::string& release) {
  std::ofstream(ready) << "ready";
  for (int i = 0; i < 6000 && !vlm::KorCommon::FileExists(release); ++i) vlm::platform::Sleep(10);
}

int Hold(const std::string& store, const std::string& ready, const std::string& release) {
  CUsers users(SetupFor(store));
  users.LockOnMe(true);
  if (const int32_t rc = users.GetData(); rc != 0) return 10 + rc;
  if (!users.HoldsLock()) return 2;
  WaitForRelease(ready, release);
  return 0;
}

// Keeps the store open as a reader of the product opens it.
int Read(const std::string& store, const std::string& ready, const std::string& release) {
  vlm::platform::File in;
  if (const int32_t rc = vlm::OpenStoreForReading(store, in); rc != 0) return 10 + rc;
  WaitForRelease(ready, release);
  return 0;
}

// Accounts whose dates take every form the text writes: with a time, at midnight, a
// zero date, a time alone, and a leap day.
void FillReference(CUsers& users) {
  (void)users.AddUser("Amministratore", "Adm!n2024", 1, 0, 90, 180);
  (void)users.AddUser("Giuseppe Verdi", "n\xE0" "bucco", 2, 1, 30, 60);
  (void)users.AddUser("ospite", "", 2, 2, 0, 0);
  users.Index(2);
  users.LastLogin(MakeDate(2023, 12, 31));
  users.LastPass(MakeDate(1899, 12, 30, 8, 15, 0));
  users.Index(3);
  users.LastPass(vlm::kZeroDate);
  (void)users.AddOld("Giuseppe Verdi", "aida");
  users.ActiveUsr("Giuseppe Verdi");
}

int Write(const std::string& store) {
  CUsers users(SetupFor(store));
  FillReference(users);
  const int32_t rc = users.SaveData();
  return rc == 0 ? 0 : 10 + rc;
}

int Check(const std::string& store) {
  CUsers expected(SetupFor(store + ".unused"));
  FillReference(expected);
  CUsers users(SetupFor(store));
  if (const int32_t rc = users.GetData(); rc != 0) return 10 + rc;
  bool same = users.Count() == expected.Count() && users.OldCount() == expected.OldCount() &&
              users.ActiveUsr() == expected.ActiveUsr();
  for (int32_t i = 1; same && i <= users.Count(); ++i) {
    users.Index(i);
    expected.Index(i);
    same = users.User() == expected.User() && users.Priv() == expected.Priv() && users.Stato() == expected.Stato() &&
           users.DayPass() == expected.DayPass() && users.DayStop() == expected.DayStop() &&
           users.LastLogin() == expected.LastLogin() && users.LastPass() == expected.LastPass();
  }
  users.Index(2);
  same = same && users.CheckPass("n\xE0" "bucco") && users.FindOld("Giuseppe Verdi", "aida") == 1;
  if (!same) std::cerr << "store differs:\n" << users.UdtToString() << "\n" << expected.UdtToString() << "\n";
  return same ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "hold" && argc == 5) return Hold(argv[2], argv[3], argv[4]);
    if (mode == "read" && argc == 5) return Read(argv[2], argv[3], argv[4]);
    if (mode == "write" && argc == 3) return Write(argv[2]);
    if (mode == "check" && argc == 3) return Check(argv[2]);
    std::cerr << "usage: vlm_users_store hold|write|check <store> [markers]\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 4;
  }
}
