#pragma once
// The user store as one command of the administration program uses it. Passwords are
// asked first, before the store is taken, so that nobody waits for the store while a
// person types. A change takes the store through the command channel and holds its lock
// until the session ends; reading only loads it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "admin/command_line.h"
#include "admin/environment.h"
#include "common/secret_text.h"
#include "users/password_policy.h"
#include "users/store_hand_over.h"
#include "users/users.h"

namespace vlm::adm {

// "errore 53: Impossibile trovare il file" for a run-time error number.
[[nodiscard]] std::string ErrorText(int32_t number);

// Which store a command works on. The system's commands (settings, auto-start, logs)
// act on this machine, so only an administrator of the system's store may give them,
// whatever --archivio names; account commands work on the store --archivio names.
enum class StoreScope { Accounts, System };

class StoreSession {
 public:
  StoreSession(const Environment& env, const CommandLine& line, StoreScope scope = StoreScope::Accounts);
  ~StoreSession();
  StoreSession(const StoreSession&) = delete;
  StoreSession& operator=(const StoreSession&) = delete;

  [[nodiscard]] bool StoreExists() const;

  // The administrator named by --utente and the password typed for him (a session's
  // own, within a session); ends with a usage failure without --utente, an access
  // failure without a password.
  void AskAdministrator();
  // The administrator's account in the loaded store, once authenticated.
  [[nodiscard]] int32_t AdministratorId() const { return adminId_; }
  [[nodiscard]] bool IsSystemStore() const;

  // Loads the store without taking it (for reading).
  CUsers& Load();
  // Takes the store from whoever guards it, then loads it and holds its lock. A missing
  // store is allowed only when `mayBeMissing`.
  CUsers& TakeForChange(bool mayBeMissing = false);

  // Checks the credentials asked by AskAdministrator against the loaded store: an active
  // administrator with that password, used within DayStop (unless the last active one)
  // and with a password within DayPass (unless ExpiredPasswordAllowed). Ends with an
  // access failure otherwise. From the third wrong password in a row, counted across runs
  // in a file beside the store, the check waits first: 2, 4, 8 ... up to 60 seconds.
  void Authenticate();
  // The command changes the administrator's own password: an expired one may do that.
  void ExpiredPasswordAllowed() { expiredAllowed_ = true; }

  // The usual order: the administrator's password (unless asked already), then the store
  // taken for a change or loaded for reading, then the check of the credentials.
  CUsers& TakeAsAdministrator();
  CUsers& LoadAsAdministrator();

  // Writes the store; ends with a failure that says why when it cannot.
  void Save();

  [[nodiscard]] CUsers& Users() { return *users_; }

 private:
  void LoadInto(bool mayBeMissing);
  void WaitAfterFailures() const;
  void CountFailure() const;
  void CheckPeriods(CUsers& users) const;
  [[nodiscard]] std::string FailureFile() const;

  const Environment& env_;
  const CommandLine& line_;
  // Declared before the store: at the end the store's lock goes first, and only then
  // does the channel give the store back.
  StoreClaim claim_;
  std::unique_ptr<CUsers> users_;
  std::string adminName_;
  SecretText adminPassword_;
  bool adminAsked_ = false;
  int32_t adminId_ = 0;
  bool expiredAllowed_ = false;
};

// Why a new password cannot be had ("" when it can); the checks that need the store.
using PasswordRefusal = std::function<std::string(const std::string&)>;

// Asks a new password for `user` twice into `password`, up to three times while the two
// differ, the password is too short, holds a character outside the code page or
// `refusal` names a reason. Ends with a refusal after the third try, or when input ends
// after a refused try; with an access failure when input ends at once.
void AskNewPassword(Terminal& terminal, const std::string& user, SecretText& password,
                    const PasswordRefusal& refusal = {});

}  // namespace vlm::adm
