/*
 * Gives administration commands the user store and checks their administrator. A StoreSession
 * builds its CUsers at once, taking --archivio only for the Accounts scope; Load and
 * LoadAsAdministrator only read, while TakeForChange and TakeAsAdministrator first take the store
 * from the checker through the command channel, call LockOnMe and then read. Authenticate takes
 * the name and password from the session or from --utente and the terminal, waits according to
 * failures counted in a file beside the store, and checks role, state, password and periods. Save
 * maps write errors to exits; the destructor gives the claim back after dropping the store object.
 */
#include "admin/store_session.h"

#include "admin/adm_failure.h"
#include "common/ansi.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "logon/logon_rules.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace vlm::adm {

namespace {
// How often the channel is read while the checker is asked for the store.
constexpr int32_t kPollMs = 50;
constexpr int32_t kDefaultWaitSeconds = 5;
// --attesa is whole seconds from 1 to 600, 5 when absent; TakeForChange turns it into
// milliseconds.
constexpr int32_t kMaxWaitSeconds = 600;

// One text for every refused check, so the reply does not tell which of name, password, role or
// state was wrong.
const char kDenied[] =
    "Accesso negato: nome o password errati, oppure l'utente non \xE8 un amministratore attivo.";

std::unique_ptr<CUsers> MakeUsers(const Environment& env, const CommandLine& line, StoreScope scope) {
  CUsers::Setup setup;
  setup.clock = env.clock;
  // Only the Accounts scope takes a path from --archivio; the System scope keeps the path a plain
  // Setup gives.
  if (scope == StoreScope::Accounts) setup.storePath = line.Value("archivio").value_or("");
  return std::make_unique<CUsers>(std::move(setup));
}

// The wrong administrator passwords in a row so far, as the file beside the store says.
int32_t FailuresIn(const std::string& file) {
  platform::File in;
  if (platform::OpenFile(file, platform::Access::Read, platform::Share::ReadWrite, platform::Disposition::OpenExisting,
                         in) != err::Ok) {
    return 0;
  }
  std::vector<uint8_t> bytes(16);
  size_t got = 0;
  if (in.Read(bytes, got) != err::Ok) return 0;
  int32_t count = 0;
  // Only the leading digits of at most 16 bytes count, and no digit is added once the count
  // reaches 1000, so "12345" gives 1234; text without digits gives 0, as does a missing file.
  for (size_t i = 0; i < got && bytes[i] >= '0' && bytes[i] <= '9' && count < 1000; ++i) count = count * 10 + (bytes[i] - '0');
  return count;
}

// The hand-over's failures as the program's failures.
StoreClaim Claimed(HandOverResult taken, int32_t timeoutMs) {
  // Only HandOverFailure::None hands the claim on; the other cases end with Exit::Busy.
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

StoreSession::StoreSession(const Environment& env, const CommandLine& line, StoreScope scope)
    : env_(env), line_(line), users_(MakeUsers(env, line, scope)) {}

// The store object goes first and the claim is given back afterwards, so the channel asks the
// checker to lock again only after the store object is gone.
StoreSession::~StoreSession() {
  users_.reset();
  claim_.Release();
}

bool StoreSession::StoreExists() const { return KorCommon::FileExists(users_->StorePath()); }

void StoreSession::AskAdministrator() {
  // Within a session the administrator is already known: the name and password are reused, and
  // --utente is a usage mistake.
  if (env_.administrator != nullptr) {
    if (line_.Has("utente")) {
      Fail(Exit::Usage, "In questa sessione l'amministratore \xE8 gi\xE0 " + env_.administrator->name +
                            ": --utente non serve.");
    }
    adminName_ = env_.administrator->name;
    // TakeFrom wants a string it may change, so it gets a local copy rather than the session's
    // password.
    std::string copy = env_.administrator->password.Text();
    adminPassword_.TakeFrom(copy);
    adminAsked_ = true;
    return;
  }
  const std::optional<std::string> name = line_.Value("utente");
  if (!name || Trim(*name).empty()) {
    Fail(Exit::Usage, "Manca --utente: indicare l'amministratore con --utente <nome> (la password viene chiesta "
                      "dopo).");
  }
  adminName_ = *name;
  // When the terminal gives no password, the command ends with an access failure, not a usage one.
  std::optional<std::string> typed = env_.terminal->Secret("Password di " + adminName_ + ": ");
  if (!typed) Fail(Exit::Access, "Manca la password dell'amministratore " + adminName_ + ".");
  adminPassword_.TakeFrom(*typed);
  adminAsked_ = true;
}

bool StoreSession::IsSystemStore() const {
  CUsers::Setup setup;
  setup.clock = env_.clock;
  return CUsers(setup).StorePath() == users_->StorePath();
}

void StoreSession::LoadInto(bool mayBeMissing) {
  const int32_t rc = users_->GetData();
  if (rc == err::Ok) return;
  if (rc == err::FileNotFound) {
    // mayBeMissing lets a command that creates the store go on with nothing loaded when the file
    // is absent; other read errors always fail.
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
  // --attesa 30 gives a timeout of 30000 ms, with the channel read every 50 ms.
  rules.timeoutMs = NumberOption(line_, "attesa", kDefaultWaitSeconds, 1, kMaxWaitSeconds) * 1000;
  rules.force = line_.Has("forza");
  // A claim left by a program that no longer runs does not keep the store.
  rules.claimStale = claims::IsStale;
  rules.pause = env_.pause;
  const std::string storePath = users_->StorePath();
  rules.storeLockedByOthers = [storePath] { return StoreLockedByOthers(storePath); };

  std::shared_ptr<ChannelPort> channel = env_.openChannel ? env_.openChannel() : nullptr;
  // Without a channel the store is used directly, with only a warning on the error stream.
  if (!channel) {
    env_.terminal->Err("Attenzione: il canale dei comandi non \xE8 disponibile; si lavora sull'archivio direttamente.\n");
  }
  // The claim comes before the lock and the read, so the data loaded is what the store holds once
  // nobody else can write to it.
  claim_ = Claimed(TakeStore(std::move(channel), rules), rules.timeoutMs);
  // Held from here until the session ends, so no other program writes meanwhile.
  users_->LockOnMe(true);
  LoadInto(mayBeMissing);
  return *users_;
}

std::string StoreSession::FailureFile() const {
  const std::string& store = users_->StorePath();
  const size_t slash = store.find_last_of(platform::kPathSeparator);
  // The file sits in the store's folder; a store path without a separator gives the bare name, so
  // the file lands in the current folder.
  return (slash == std::string::npos ? std::string() : store.substr(0, slash + 1)) + "VelmoranAdm.tentativi";
}

void StoreSession::WaitAfterFailures() const {
  const int32_t seconds = logon::FailureDelaySeconds(FailuresIn(FailureFile()));
  // The wait comes from logon::FailureDelaySeconds applied to the count of earlier failures and is
  // taken before the password is checked, so each further try pays it.
  if (seconds <= 0) return;
  env_.terminal->Err("Troppe password errate di seguito: attesa di " + SecondsText(seconds * 1000) + ".\n");
  env_.pause(seconds * 1000);
}

void StoreSession::CountFailure() const {
  // The count is read, raised by one and written over the whole file, visible to its owner only;
  // when the file cannot be opened, the failure is simply not counted.
  const std::string text = std::to_string(FailuresIn(FailureFile()) + 1);
  platform::File out;
  if (platform::OpenFile(FailureFile(), platform::Access::Write, platform::Share::None,
                         platform::Disposition::CreateAlways, out, platform::Visibility::OwnerOnly) == err::Ok) {
    (void)out.Write(std::vector<uint8_t>(text.begin(), text.end()));
  }
}

void StoreSession::CheckPeriods(CUsers& users) const {
  const Date now = (env_.clock != nullptr ? *env_.clock : DefaultClock()).Now();
  // Inactivity compares the days since the last login with DayStop; with a single active
  // administrator only a warning is given, so the store never loses its last one.
  if (logon::PeriodExceeded(users.DayStop(), users.LastLogin(), now)) {
    // As at logon, the last active administrator is never shut out for inactivity.
    if (users.ActiveAdministrators() > 1) {
      Fail(Exit::Access, "L'amministratore " + users.User() + " non accede da pi\xF9 di " +
                             std::to_string(users.DayStop()) +
                             " giorni: un altro amministratore deve riattivarlo (VelmoranAdm riattiva).");
    }
    env_.terminal->Err("Attenzione: " + users.User() +
                       " \xE8 l'ultimo amministratore attivo e resta attivo nonostante l'inattivit\xE0.\n");
  }
  // The password's age is checked against DayPass unless expiredAllowed_ is set.
  if (!expiredAllowed_ && logon::PeriodExceeded(users.DayPass(), users.LastPass(), now)) {
    Fail(Exit::Access, "La password dell'amministratore " + users.User() +
                           " \xE8 scaduta: cambiarla prima con VelmoranAdm password " + users.User() + " --utente " +
                           users.User());
  }
}

void StoreSession::Authenticate() {
  if (!adminAsked_) AskAdministrator();
  WaitAfterFailures();
  CUsers& users = *users_;
  // An id of 0 means no such user; Index selects the record that Priv, Stato and CheckPass then
  // read.
  const int32_t id = users.FindUser(adminName_, false);
  if (id != 0) users.Index(id);
  const bool ok = id != 0 && users.Priv() == priv::Amministratore && users.Stato() == CStatusUser::Attivo() &&
                  users.CheckPass(adminPassword_.Text());
  if (!ok) {
    CountFailure();
    Fail(Exit::Access, kDenied);
  }
  (void)platform::DeleteFile(FailureFile());
  CheckPeriods(users);
  adminId_ = id;
  // A password kept as given, or with fewer rounds, gets today's hash; a command that
  // changes the store saves it with its change.
  (void)users.RenewPass(adminPassword_.Text());
}

CUsers& StoreSession::TakeAsAdministrator() {
  // The name and password are asked for before the store is claimed, so the store is not held
  // while someone types.
  if (!adminAsked_) AskAdministrator();
  CUsers& users = TakeForChange();
  Authenticate();
  return users;
}

CUsers& StoreSession::LoadAsAdministrator() {
  // Loads without claiming the store, for commands that only read.
  if (!adminAsked_) AskAdministrator();
  CUsers& users = Load();
  Authenticate();
  return users;
}

void StoreSession::Save() {
  const int32_t rc = users_->SaveData();
  if (rc == err::Ok) return;
  // PermissionDenied means another program has the store locked and is reported as Busy; any other
  // error is a plain failure, and either way nothing was saved.
  if (rc == err::PermissionDenied) {
    Fail(Exit::Busy, "L'archivio utenti \xE8 bloccato da un altro programma: modifiche non salvate (" +
                         ErrorText(rc) + ").");
  }
  Fail(Exit::Failure, "Impossibile salvare l'archivio utenti " + users_->StorePath() + " (" + ErrorText(rc) +
                          "): modifiche non salvate.");
}

void AskNewPassword(Terminal& terminal, const std::string& user, SecretText& password,
                    const PasswordRefusal& refusal) {
  constexpr int kTries = 3;
  std::string problem;
  // Up to three rounds, each typed twice; the checks run in order: both entries equal, long
  // enough, every character in Windows-1252, then the optional refusal callback, whose empty
  // answer accepts.
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (!problem.empty()) terminal.Err(problem + " Riprovare.\n");
    SecretText first;
    SecretText again;
    std::optional<std::string> typed = terminal.Secret("Nuova password di " + user + ": ");
    if (typed) {
      first.TakeFrom(*typed);
      typed = terminal.Secret("Ripetere la nuova password: ");
    }
    // Input ending in the first round is an access failure; in a later round it is a refusal
    // carrying the last problem.
    if (!typed) {
      if (!problem.empty()) Fail(Exit::Refused, problem + " Nulla \xE8 cambiato.");
      Fail(Exit::Access, "Manca la nuova password di " + user + ".");
    }
    again.TakeFrom(*typed);
    if (first.Text() != again.Text()) {
      problem = "Le due password non coincidono.";
    } else if (first.Text().size() < kMinPasswordLength) {
      problem = "La password deve avere almeno " + std::to_string(kMinPasswordLength) + " caratteri.";
    } else if (first.Text().find(platform::kUnmappable) != std::string::npos) {
      problem = "La password contiene caratteri che non esistono in Windows-1252.";
    } else {
      problem = refusal ? refusal(first.Text()) : std::string();
    }
    if (problem.empty()) {
      std::string chosen = first.Text();
      password.TakeFrom(chosen);
      return;
    }
  }
  // For example, two mismatched pairs and then one too-short password end here with the length
  // message.
  Fail(Exit::Refused, problem + " Tre tentativi non riusciti: nulla \xE8 cambiato.");
}

}  // namespace vlm::adm
