#include "admin/store_session.h"

#include "admin/adm_failure.h"
#include "common/ansi.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"

namespace vlm::adm {

namespace {
constexpr int32_t kPollMs = 50;
constexpr int32_t kDefaultWaitSeconds = 5;
constexpr int32_t kMaxWaitSeconds = 600;

const char kDenied[] =
    "Accesso negato: nome o password errati, oppure l'utente non \xE8 un amministratore attivo.";

std::unique_ptr<CUsers> MakeUsers(const Environment& env, const CommandLine& line) {
  CUsers::Setup setup;
  setup.clock = env.clock;
  setup.storePath = line.Value("archivio").value_or("");
  return std::make_unique<CUsers>(std::move(setup));
}

// The hand-over's failures as the program's failures.
StoreClaim Claimed(HandOverResult taken, int32_t timeoutMs) {
  switch (taken.failure) {
    case HandOverFailure::None:
      break;
    case HandOverFailure::OtherProgram:
      Fail(Exit::Busy, "L'archivio utenti \xE8 in uso da un altro programma (canale: \"" + taken.found +
                           "\"). Riprovare pi\xF9 tardi, oppure usare --forza se quel programma non \xE8 pi\xF9 in "
                           "esecuzione.");
    case HandOverFailure::NoAnswer:
      Fail(Exit::Busy, "Il controllo attivit\xE0 (VelmoranCk) non ha ceduto l'archivio utenti entro " +
                           SecondsText(timeoutMs) + ". Riprovare; se si ripete, riavviare il controllo attivit\xE0.");
  }
  return std::move(taken.claim);
}
}  // namespace

std::string ErrorText(int32_t number) { return "errore " + std::to_string(number) + ": " + err::Description(number); }

StoreSession::StoreSession(const Environment& env, const CommandLine& line)
    : env_(env), line_(line), users_(MakeUsers(env, line)) {}

StoreSession::~StoreSession() {
  users_.reset();
  claim_.Release();
}

bool StoreSession::StoreExists() const { return KorCommon::FileExists(users_->StorePath()); }

void StoreSession::AskAdministrator() {
  const std::optional<std::string> name = line_.Value("utente");
  if (!name || Trim(*name).empty()) {
    Fail(Exit::Access, "Indicare l'amministratore con --utente <nome>: la password viene chiesta dopo.");
  }
  adminName_ = *name;
  adminPassword_ = env_.terminal->Secret("Password di " + adminName_ + ": ");
  if (!adminPassword_) Fail(Exit::Access, "Manca la password dell'amministratore " + adminName_ + ".");
}

void StoreSession::LoadInto(bool mayBeMissing) {
  const int32_t rc = users_->GetData();
  if (rc == err::Ok) return;
  if (rc == err::FileNotFound) {
    if (mayBeMissing) return;
    Fail(Exit::Failure, "L'archivio utenti non esiste (" + users_->StorePath() +
                            "). Crearlo con: VelmoranAdm aggiungi <nome> --admin");
  }
  Fail(Exit::Failure, "Impossibile leggere l'archivio utenti " + users_->StorePath() + " (" + ErrorText(rc) + ").");
}

CUsers& StoreSession::Load() {
  LoadInto(false);
  return *users_;
}

CUsers& StoreSession::TakeForChange(bool mayBeMissing) {
  HandOverRules rules;
  rules.claim = kAdmClaim;
  rules.pollMs = kPollMs;
  rules.timeoutMs = NumberOption(line_, "attesa", kDefaultWaitSeconds, 1, kMaxWaitSeconds) * 1000;
  rules.force = line_.Has("forza");
  // A claim left by a program that no longer runs does not keep the store.
  rules.claimStale = claims::IsStale;
  rules.pause = env_.pause;
  const std::string storePath = users_->StorePath();
  rules.storeLockedByOthers = [storePath] { return StoreLockedByOthers(storePath); };

  std::shared_ptr<ChannelPort> channel = env_.openChannel ? env_.openChannel() : nullptr;
  if (!channel) {
    env_.terminal->Err("Attenzione: il canale dei comandi non \xE8 disponibile; si lavora sull'archivio direttamente.\n");
  }
  claim_ = Claimed(TakeStore(std::move(channel), rules), rules.timeoutMs);
  // Held from here until the session ends, so no other program writes meanwhile.
  users_->LockOnMe(true);
  LoadInto(mayBeMissing);
  return *users_;
}

void StoreSession::Authenticate() {
  if (!adminPassword_) AskAdministrator();
  CUsers& users = *users_;
  const int32_t id = users.FindUser(adminName_, false);
  if (id == 0) Fail(Exit::Access, kDenied);
  users.Index(id);
  const bool ok = users.Priv() == priv::Amministratore && users.Stato() == CStatusUser::Attivo() &&
                  users.CheckPass(*adminPassword_);
  if (!ok) Fail(Exit::Access, kDenied);
}

CUsers& StoreSession::TakeAsAdministrator() {
  if (!adminPassword_) AskAdministrator();
  CUsers& users = TakeForChange();
  Authenticate();
  return users;
}

CUsers& StoreSession::LoadAsAdministrator() {
  if (!adminPassword_) AskAdministrator();
  CUsers& users = Load();
  Authenticate();
  return users;
}

void StoreSession::Save() {
  const int32_t rc = users_->SaveData();
  if (rc == err::Ok) return;
  if (rc == err::PermissionDenied) {
    Fail(Exit::Busy, "L'archivio utenti \xE8 bloccato da un altro programma: modifiche non salvate (" +
                         ErrorText(rc) + ").");
  }
  Fail(Exit::Failure, "Impossibile salvare l'archivio utenti " + users_->StorePath() + " (" + ErrorText(rc) +
                          "): modifiche non salvate.");
}

std::string AskNewPassword(Terminal& terminal, const std::string& user) {
  const std::optional<std::string> first = terminal.Secret("Nuova password di " + user + ": ");
  if (!first) Fail(Exit::Access, "Manca la nuova password di " + user + ".");
  const std::optional<std::string> again = terminal.Secret("Ripetere la nuova password: ");
  if (!again) Fail(Exit::Access, "Manca la conferma della nuova password di " + user + ".");
  if (*first != *again) Fail(Exit::Refused, "Le due password non coincidono: nulla \xE8 cambiato.");
  if (first->size() < kMinPasswordLength) {
    Fail(Exit::Refused, "La password deve avere almeno " + std::to_string(kMinPasswordLength) + " caratteri.");
  }
  return *first;
}

}  // namespace vlm::adm
