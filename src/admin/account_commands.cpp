// Commands on the accounts of the user store.
#include <cstdio>
#include <set>
#include <string>

#include "admin/commands.h"
#include "admin/store_session.h"
#include "admin/text_table.h"
#include "common/ansi.h"
#include "checker/mopt.h"
#include "common/app_error.h"
#include "common/datetime.h"
#include "common/secret_text.h"
#include "logon/logon_rules.h"
#include "platform/console.h"
#include "users/last_login.h"

namespace vlm::adm {

namespace {
constexpr int32_t kDefaultDayPass = 90;
constexpr int32_t kDefaultDayStop = 180;
constexpr int32_t kMaxDays = 36500;
constexpr size_t kMaxNameLength = 64;
// Days a password set by an administrator counts as old: as a new account's first one.
constexpr int32_t kFirstPasswordAgeDays = 730;
const std::set<std::string> kAccountFieldOptions = {"admin", "privilegio", "giorni-password", "giorni-inattivita"};

void Check(int32_t rc, const std::string& what) {
  if (rc != 0) Fail(Exit::Failure, "Impossibile " + what + " (" + ErrorText(rc) + ").");
}

const Clock& ClockOf(const Environment& env) { return env.clock != nullptr ? *env.clock : DefaultClock(); }

// A name the store and every listing can carry: not blank, every character one of the
// code page's, no control characters.
std::string NewAccountName(const std::string& given) {
  std::string name = Trim(given);
  if (name.empty()) Fail(Exit::Usage, "Il nome dell'utente non pu\xF2 essere vuoto.");
  if (name.size() > kMaxNameLength) {
    Fail(Exit::Refused, "Il nome dell'utente pu\xF2 avere al massimo " + std::to_string(kMaxNameLength) + " caratteri.");
  }
  if (name.find(platform::kUnmappable) != std::string::npos) {
    Fail(Exit::Refused, "Il nome dell'utente contiene caratteri che non esistono in Windows-1252: si possono usare "
                        "lettere latine (anche accentate), cifre, spazi e segni comuni.");
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32 || c == '\x7F') {
      Fail(Exit::Refused, "Il nome dell'utente non pu\xF2 contenere caratteri di controllo.");
    }
  }
  return name;
}

// The privilege the options ask for, or `fallback`.
int32_t PrivilegeOption(const CommandLine& line, int32_t fallback) {
  const std::optional<std::string> named = line.Value("privilegio");
  if (line.Has("admin")) {
    if (named && ToLower(*named) != "amministratore") Fail(Exit::Usage, "--admin e --privilegio si contraddicono.");
    return priv::Amministratore;
  }
  if (!named) return fallback;
  const std::string lower = ToLower(*named);
  if (lower == "amministratore") return priv::Amministratore;
  if (lower == "utente") return priv::Utente;
  Fail(Exit::Usage, "--privilegio vuole amministratore oppure utente: " + *named);
}

[[noreturn]] void DeletedAccount(const std::string& name) {
  Fail(Exit::Refused, "L'utente " + name + " \xE8 eliminato: ricrearlo con VelmoranAdm aggiungi " + name +
                          ", oppure toglierlo dall'archivio con VelmoranAdm purga " + name + ".");
}

// The live account (active or suspended) of that name, selected.
int32_t SelectAccount(CUsers& users, const std::string& name) {
  const int32_t id = users.FindUser(name, false);
  if (id == 0 && users.FindUser(name, true) != 0) DeletedAccount(Trim(name));
  if (id == 0) Fail(Exit::Refused, "Utente non trovato: " + Trim(name));
  users.Index(id);
  return id;
}

// An account, in any state, whose name differs from `name` only in letter case.
std::optional<std::string> NameInOtherCase(CUsers& users, const std::string& name) {
  for (int32_t id = 1; id <= users.Count(); ++id) {
    users.Index(id);
    if (users.User() != name && ToLower(users.User()) == ToLower(name)) return users.User();
  }
  return std::nullopt;
}

// Refuses a name that a live account has, or another account in another letter case.
void CheckNameIsFree(CUsers& users, const std::string& name) {
  if (users.FindUser(name, false) != 0) Fail(Exit::Refused, "Esiste gi\xE0 un utente di nome " + name + ".");
  if (const std::optional<std::string> other = NameInOtherCase(users, name)) {
    Fail(Exit::Refused, "Esiste gi\xE0 l'utente " + *other + ": i nomi che differiscono solo per maiuscole e "
                                                           "minuscole non sono ammessi.");
  }
}

// The account an administrator may not take away from himself.
void NotOneself(const StoreSession& session, int32_t id, const char* action) {
  if (id == session.AdministratorId()) {
    Fail(Exit::Refused, std::string("Un amministratore non pu\xF2 ") + action +
                            " il proprio account: lo faccia un altro amministratore.");
  }
}

// Refuses a change after which nobody could administer the store any more.
void KeepAnAdministrator(const CUsers& users) {
  if (!users.HaveAdmin()) {
    Fail(Exit::Refused, "Operazione rifiutata: non resterebbe nessun amministratore attivo. Nulla \xE8 cambiato.");
  }
}

std::string ShownDate(Date d, bool tabSeparated) {
  if (d == kZeroDate) return tabSeparated ? "" : "-";
  if (!tabSeparated) return FormatGeneralDate(d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", Year(d), Month(d), Day(d), Hour(d), Minute(d),
                Second(d));
  return text;
}

// The account's LastLogin once an administrator has changed its state: the inactivity
// period starts again, and the mark keeps telling whether it ever logged on.
Date StateChangeStamp(Date before, Date now) {
  return AdministrativeStamp(now, MarkOf(before) == LoginMark::NeverLoggedOn ? LoginMark::NeverLoggedOn
                                                                             : LoginMark::StateChanged);
}

// Changes the state of one account, keeping everything else.
Exit ChangeState(const Environment& env, const CommandLine& line, int32_t newState, const char* alreadyText,
                 const char* doneText) {
  CheckShape(line, 1, 1, 1, {}, {"il nome dell'utente"});
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  const int32_t id = SelectAccount(users, line.Word(1));
  const std::string name = users.User();
  if (users.Stato() == newState) {
    env.terminal->Out("L'utente " + name + " \xE8 gi\xE0 " + alreadyText + ".\n");
    return Exit::Ok;
  }
  if (newState != CStatusUser::Attivo()) NotOneself(session, id, "sospendere");
  const Date lastLogin = users.LastLogin();
  Check(users.EditUser(id, name, users.Pass(), users.Priv(), newState, users.DayPass(), users.DayStop(), kZeroDate,
                       kZeroDate),
        "modificare l'utente");
  users.LastLogin(StateChangeStamp(lastLogin, ClockOf(env).Now()));
  KeepAnAdministrator(users);
  session.Save();
  env.terminal->Out("Utente " + name + " " + doneText + ".\n");
  return Exit::Ok;
}
// What the listing says of the selected account besides its fields.
struct AccountFacts {
  std::optional<Date> lastLogon;  // the last logon, when one is known
  std::optional<Date> expiry;     // when the password stops being valid (none without DayPass)
  bool changeRequired = false;    // the next logon asks for a new password
};

AccountFacts FactsOf(const CUsers& users, Date now) {
  AccountFacts facts;
  if (MarkOf(users.LastLogin()) == LoginMark::Logon) facts.lastLogon = users.LastLogin();
  if (users.DayPass() > 0) {
    // Valid while fewer than DayPass + 1 whole days have passed, as the logon counts.
    facts.expiry = AddDays(users.LastPass(), users.DayPass() + 1);
    facts.changeRequired = logon::PeriodExceeded(users.DayPass(), users.LastPass(), now);
  }
  return facts;
}

std::string EntriesText(int32_t entries) { return std::to_string(entries) + (entries == 1 ? " voce" : " voci"); }

std::string PeriodText(int32_t days, const char* none) {
  if (days <= 0) return none;
  return std::to_string(days) + (days == 1 ? " giorno" : " giorni");
}

std::string LastLogonText(Date lastLogin) {
  switch (MarkOf(lastLogin)) {
    case LoginMark::NeverLoggedOn:
      return "mai";
    case LoginMark::StateChanged:
      return "prima del " + FormatGeneralDate(lastLogin);
    default:
      return FormatGeneralDate(lastLogin);
  }
}

std::string ExpiryText(const AccountFacts& facts, int32_t state) {
  if (state == CStatusUser::Eliminato()) return "-";
  if (facts.changeRequired) return "cambio richiesto al prossimo accesso";
  return facts.expiry ? FormatGeneralDate(*facts.expiry) : "mai";
}

// Without a store nobody can unlock a workstation that the checker locks when idle.
void RefuseWhileIdleLockIsOn(const Environment& env, const std::string& admin) {
  int32_t autolk = 0;
  try {
    autolk = MOpt::Settings().Autolk();
  } catch (const AppError&) {
    autolk = 1;  // a value the checker cannot read: not known to be off
  }
  if (autolk <= 0) return;
  const std::string who = env.administrator != nullptr ? std::string() : " --utente " + admin;
  Fail(Exit::Refused, "L'archivio utenti non si distrugge mentre il blocco per inattivit\xE0 \xE8 attivo (Autolk = " +
                          MOpt::Settings().Read(MOpt::kAutolk) +
                          "): senza archivio nessuno potrebbe pi\xF9 sbloccare la postazione. Spegnerlo prima con: "
                          "VelmoranAdm impostazioni Autolk 0" + who);
}
}  // namespace

Exit ListAccounts(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 0, 0, {"tsv"});
  const bool tsv = line.Has("tsv");
  StoreSession session(env, line);
  CUsers& users = session.LoadAsAdministrator();
  const Date now = ClockOf(env).Now();
  std::vector<TableRow> rows;
  if (tsv) {
    rows.push_back({"nome", "privilegio", "stato", "giorni_password", "giorni_inattivita", "ultimo_accesso",
                    "ultimo_cambio_password", "scadenza_password", "cambio_richiesto"});
  } else {
    rows.push_back({"Nome", "Privilegio", "Stato", "Validit\xE0 password", "Inattivit\xE0", "Ultimo accesso",
                    "Scadenza password"});
  }
  for (int32_t id = 1; id <= users.Count(); ++id) {
    users.Index(id);
    const AccountFacts facts = FactsOf(users, now);
    if (tsv) {
      rows.push_back({users.User(), users.Priv_D(), users.Stato_D(), std::to_string(users.DayPass()),
                      std::to_string(users.DayStop()), facts.lastLogon ? ShownDate(*facts.lastLogon, true) : "",
                      ShownDate(users.LastPass(), true), facts.expiry ? ShownDate(*facts.expiry, true) : "",
                      facts.changeRequired ? "1" : "0"});
    } else {
      rows.push_back({users.User(), users.Priv_D(), users.Stato_D(), PeriodText(users.DayPass(), "senza scadenza"),
                      PeriodText(users.DayStop(), "senza limite"), LastLogonText(users.LastLogin()),
                      ExpiryText(facts, users.Stato())});
    }
  }
  env.terminal->Out(FormatTable(rows, tsv));
  return Exit::Ok;
}

Exit AddAccount(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 1, 1, kAccountFieldOptions, {"il nome dell'utente"});
  const std::string name = NewAccountName(line.Word(1));
  const int32_t privilege = PrivilegeOption(line, priv::Utente);
  const int32_t dayPass = NumberOption(line, "giorni-password", kDefaultDayPass, 0, kMaxDays);
  const int32_t dayStop = NumberOption(line, "giorni-inattivita", kDefaultDayStop, 0, kMaxDays);

  StoreSession session(env, line);
  // Only a store that does not exist yet may be started without an administrator.
  const bool newStore = !session.StoreExists();
  if (newStore && privilege != priv::Amministratore) {
    Fail(Exit::Refused, "L'archivio utenti non esiste ancora: il primo utente deve essere un amministratore (--admin).");
  }
  // The administrator first: nobody types a new password for a command that is refused.
  if (!newStore) CheckNameIsFree(session.LoadAsAdministrator(), name);
  SecretText password;
  AskNewPassword(*env.terminal, name, password);

  CUsers& users = session.TakeForChange(newStore);
  if (newStore && users.Count() > 0) {
    Fail(Exit::Access, "Nel frattempo l'archivio utenti \xE8 stato creato: ripetere il comando con --utente.");
  }
  if (!newStore) session.Authenticate();
  CheckNameIsFree(users, name);
  // A deleted account of the same name makes room for the new one.
  bool recreated = false;
  for (int32_t id = users.FindUser(name, true); id != 0; id = users.FindUser(name, true)) {
    users.PurgeDeleted(id);
    recreated = true;
  }
  Check(users.AddUser(name, password.Text(), privilege, CStatusUser::Attivo(), dayPass, dayStop), "aggiungere l'utente");
  users.Index(users.Count());
  const Date now = ClockOf(env).Now();
  users.LastLogin(AdministrativeStamp(now, LoginMark::NeverLoggedOn));
  // The first administrator chose the password himself; anyone else's was chosen by an
  // administrator and counts as old (replaced at the first logon).
  if (newStore) users.LastPass(now);
  // Every password goes into the history as it is set, so it is refused once replaced.
  if (const std::optional<int32_t> rc = users.AddOld(name, password.Text())) Check(*rc, "registrare la password");
  session.Save();
  env.terminal->Out((newStore ? "Archivio utenti creato. " : "") + std::string("Utente ") + name +
                    (recreated ? " ricreato (" : " aggiunto (") + PrivText(privilege) + ").\n");
  return Exit::Ok;
}

Exit EditAccount(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 1, 1, kAccountFieldOptions, {"il nome dell'utente"});
  if (!line.Has("admin") && !line.Has("privilegio") && !line.Has("giorni-password") &&
      !line.Has("giorni-inattivita")) {
    Fail(Exit::Usage, "Indicare che cosa cambiare: --privilegio, --giorni-password o --giorni-inattivita.");
  }
  // Checked before the store is taken; 0 and -1 stand for "as it is".
  const int32_t askedPrivilege = PrivilegeOption(line, 0);
  const int32_t askedDayPass = NumberOption(line, "giorni-password", -1, 0, kMaxDays);
  const int32_t askedDayStop = NumberOption(line, "giorni-inattivita", -1, 0, kMaxDays);
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  const int32_t id = SelectAccount(users, line.Word(1));
  const std::string name = users.User();
  const int32_t privilege = askedPrivilege != 0 ? askedPrivilege : users.Priv();
  const int32_t dayPass = askedDayPass >= 0 ? askedDayPass : users.DayPass();
  const int32_t dayStop = askedDayStop >= 0 ? askedDayStop : users.DayStop();
  // Handing back the stored password keeps it and its age.
  Check(users.EditUser(id, name, users.Pass(), privilege, users.Stato(), dayPass, dayStop, kZeroDate, kZeroDate),
        "modificare l'utente");
  KeepAnAdministrator(users);
  session.Save();
  env.terminal->Out("Utente " + name + " modificato.\n");
  return Exit::Ok;
}

Exit SuspendAccount(const Environment& env, const CommandLine& line) {
  return ChangeState(env, line, CStatusUser::Sospeso(), "sospeso", "sospeso");
}

Exit ReactivateAccount(const Environment& env, const CommandLine& line) {
  return ChangeState(env, line, CStatusUser::Attivo(), "attivo", "riattivato");
}

Exit DeleteAccount(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 1, 1, {}, {"il nome dell'utente"});
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  const int32_t id = SelectAccount(users, line.Word(1));
  const std::string name = users.User();
  NotOneself(session, id, "eliminare");
  (void)users.DelUser(id);
  KeepAnAdministrator(users);
  session.Save();
  env.terminal->Out("Utente " + name + " eliminato.\n");
  return Exit::Ok;
}

Exit PurgeAccount(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 1, 1, {}, {"il nome dell'utente"});
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  const std::string name = Trim(line.Word(1));
  if (users.FindUser(name, false) != 0) {
    Fail(Exit::Refused, "L'utente " + name + " non \xE8 eliminato: si toglie dall'archivio solo un utente eliminato "
                        "(VelmoranAdm elimina " + name + ").");
  }
  if (users.FindUser(name, true) == 0) Fail(Exit::Refused, "Utente non trovato: " + name);
  for (int32_t id = users.FindUser(name, true); id != 0; id = users.FindUser(name, true)) users.PurgeDeleted(id);
  session.Save();
  env.terminal->Out("Utente eliminato " + name + " tolto dall'archivio, con il suo storico delle password.\n");
  return Exit::Ok;
}

Exit ChangePassword(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 1, 1, {}, {"il nome dell'utente"});
  StoreSession session(env, line);
  session.AskAdministrator();
  // An administrator whose password has expired may still replace it.
  const std::string admin = env.administrator != nullptr ? env.administrator->name : line.Value("utente").value_or("");
  const bool own = Trim(line.Word(1)) == Trim(admin);
  if (own) session.ExpiredPasswordAllowed();
  // The administrator and the account first, then the new password, checked as typed.
  CUsers& loaded = session.LoadAsAdministrator();
  (void)SelectAccount(loaded, line.Word(1));
  const std::string name = loaded.User();
  const auto usedBefore = [&](CUsers& users, const std::string& password) {
    return users.CheckPass(password) || users.FindOld(name, password) != 0
               ? "La password scelta \xE8 gi\xE0 stata usata da " + name + ": sceglierne un'altra."
               : std::string();
  };
  SecretText password;
  AskNewPassword(*env.terminal, name, password, [&](const std::string& typed) { return usedBefore(loaded, typed); });
  CUsers& users = session.TakeAsAdministrator();
  const int32_t id = SelectAccount(users, name);
  if (const std::string refusal = usedBefore(users, password.Text()); !refusal.empty()) Fail(Exit::Refused, refusal);
  Check(users.EditUser(id, name, password.Text(), users.Priv(), users.Stato(), users.DayPass(), users.DayStop(),
                       kZeroDate, kZeroDate),
        "cambiare la password");
  // A password an administrator chooses for someone else is known to two people: its
  // owner replaces it at the next logon, as a new account's first password.
  if (!own) users.LastPass(AddDays(ClockOf(env).Now(), -kFirstPasswordAgeDays));
  if (const std::optional<int32_t> rc = users.AddOld(name, password.Text())) Check(*rc, "registrare la password");
  session.Save();
  env.terminal->Out("Password di " + name + " cambiata" +
                    (own ? std::string(".\n") : ": " + name + " la cambier\xE0 al prossimo accesso.\n"));
  return Exit::Ok;
}

Exit PurgeHistory(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 0, 1, {"tutti", "conferma"});
  const bool everyone = line.Has("tutti");
  if (everyone && line.words.size() > 1) Fail(Exit::Usage, "Indicare un utente oppure --tutti, non entrambi.");
  if (!everyone && line.words.size() < 2) {
    Fail(Exit::Usage, "Manca il nome dell'utente (oppure --tutti --conferma per lo storico di tutti gli utenti).");
  }
  if (everyone && !line.Has("conferma")) {
    Fail(Exit::Usage, "Svuotare lo storico di tutti gli utenti fa accettare di nuovo ogni password gi\xE0 usata: "
                      "ripetere con --tutti --conferma.");
  }
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  if (everyone) {
    const int32_t entries = users.OldCount();
    Check(users.DelOldPassList(), "svuotare lo storico delle password");
    // The emptying saves by itself without telling how it went; this save tells.
    session.Save();
    env.terminal->Out("Storico delle password di tutti gli utenti svuotato (" + EntriesText(entries) + ").\n");
    return Exit::Ok;
  }
  const std::string name = Trim(line.Word(1));
  if (users.FindUser(name, true) == 0) Fail(Exit::Refused, "Utente non trovato: " + name);
  const int32_t entries = users.ForgetHistoryOf(name);
  session.Save();
  env.terminal->Out("Storico delle password di " + name + " svuotato (" + EntriesText(entries) + ").\n");
  return Exit::Ok;
}

Exit DestroyStore(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 0, 0, {"conferma"});
  if (!line.Has("conferma")) {
    Fail(Exit::Usage,
         "Distruggere l'archivio cancella tutti gli utenti e non si pu\xF2 annullare: ripetere con --conferma.");
  }
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  users.Index(session.AdministratorId());
  if (session.IsSystemStore()) RefuseWhileIdleLockIsOn(env, users.User());
  (void)users.DestroyAll();
  if (session.StoreExists()) Fail(Exit::Failure, "Impossibile distruggere l'archivio utenti " + users.StorePath() + ".");
  env.terminal->Out("Archivio utenti distrutto.\n");
  return Exit::Ok;
}

}  // namespace vlm::adm
