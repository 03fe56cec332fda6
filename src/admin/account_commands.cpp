// Commands on the accounts of the user store.
#include <cstdio>
#include <set>
#include <string>

#include "admin/commands.h"
#include "admin/store_session.h"
#include "admin/text_table.h"
#include "common/ansi.h"
#include "common/datetime.h"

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

// A name the store and every listing can carry: not blank, no control characters.
std::string NewAccountName(const std::string& given) {
  std::string name = Trim(given);
  if (name.empty()) Fail(Exit::Usage, "Il nome dell'utente non pu\xF2 essere vuoto.");
  if (name.size() > kMaxNameLength) {
    Fail(Exit::Refused, "Il nome dell'utente pu\xF2 avere al massimo " + std::to_string(kMaxNameLength) + " caratteri.");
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

// The live account (active or suspended) of that name, selected.
int32_t SelectAccount(CUsers& users, const std::string& name) {
  const int32_t id = users.FindUser(name, false);
  if (id == 0) Fail(Exit::Refused, "Utente non trovato: " + Trim(name));
  users.Index(id);
  return id;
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

// Changes the state of one account, keeping everything else.
Exit ChangeState(const Environment& env, const CommandLine& line, int32_t newState, const char* alreadyText,
                 const char* doneText) {
  CheckShape(line, 1, 1, 1);
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  const int32_t id = SelectAccount(users, line.Word(1));
  const std::string name = users.User();
  if (users.Stato() == newState) {
    env.terminal->Out("L'utente " + name + " \xE8 gi\xE0 " + alreadyText + ".\n");
    return Exit::Ok;
  }
  Check(users.EditUser(id, name, users.Pass(), users.Priv(), newState, users.DayPass(), users.DayStop(), kZeroDate,
                       kZeroDate),
        "modificare l'utente");
  KeepAnAdministrator(users);
  session.Save();
  env.terminal->Out("Utente " + name + " " + doneText + ".\n");
  return Exit::Ok;
}
}  // namespace

Exit ListAccounts(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 0, 0, {"tsv"});
  const bool tsv = line.Has("tsv");
  StoreSession session(env, line);
  CUsers& users = session.LoadAsAdministrator();
  std::vector<TableRow> rows;
  if (tsv) {
    rows.push_back({"nome", "privilegio", "stato", "giorni_password", "giorni_inattivita", "ultimo_accesso",
                    "ultimo_cambio_password"});
  } else {
    rows.push_back({"Nome", "Privilegio", "Stato", "Validit\xE0 password", "Inattivit\xE0", "Ultimo accesso",
                    "Ultimo cambio password"});
  }
  for (int32_t id = 1; id <= users.Count(); ++id) {
    users.Index(id);
    rows.push_back({users.User(), users.Priv_D(), users.Stato_D(), std::to_string(users.DayPass()),
                    std::to_string(users.DayStop()), ShownDate(users.LastLogin(), tsv),
                    ShownDate(users.LastPass(), tsv)});
  }
  env.terminal->Out(FormatTable(rows, tsv));
  return Exit::Ok;
}

Exit AddAccount(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 1, 1, kAccountFieldOptions);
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
  if (!newStore) session.AskAdministrator();
  const std::string password = AskNewPassword(*env.terminal, name);

  CUsers& users = session.TakeForChange(newStore);
  if (newStore && users.Count() > 0) {
    Fail(Exit::Access, "Nel frattempo l'archivio utenti \xE8 stato creato: ripetere il comando con --utente.");
  }
  if (!newStore) session.Authenticate();
  if (users.FindUser(name, false) != 0) Fail(Exit::Refused, "Esiste gi\xE0 un utente di nome " + name + ".");
  Check(users.AddUser(name, password, privilege, CStatusUser::Attivo(), dayPass, dayStop), "aggiungere l'utente");
  // The first administrator chose the password himself; anyone else's was chosen by an
  // administrator and counts as old (replaced at the first logon).
  if (newStore) {
    users.Index(users.Count());
    users.LastPass((env.clock != nullptr ? *env.clock : DefaultClock()).Now());
  }
  // Every password goes into the history as it is set, so it is refused once replaced.
  if (const std::optional<int32_t> rc = users.AddOld(name, password)) Check(*rc, "registrare la password");
  session.Save();
  env.terminal->Out((newStore ? "Archivio utenti creato. " : "") + std::string("Utente ") + name + " aggiunto (" +
                    PrivText(privilege) + ").\n");
  return Exit::Ok;
}

Exit EditAccount(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 1, 1, kAccountFieldOptions);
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
  CheckShape(line, 1, 1, 1);
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  const int32_t id = SelectAccount(users, line.Word(1));
  const std::string name = users.User();
  (void)users.DelUser(id);
  KeepAnAdministrator(users);
  session.Save();
  env.terminal->Out("Utente " + name + " eliminato.\n");
  return Exit::Ok;
}

Exit ChangePassword(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 1, 1);
  StoreSession session(env, line);
  session.AskAdministrator();
  // An administrator whose password has expired may still replace it.
  const bool own = Trim(line.Word(1)) == Trim(line.Value("utente").value_or(""));
  if (own) session.ExpiredPasswordAllowed();
  const std::string password = AskNewPassword(*env.terminal, Trim(line.Word(1)));
  CUsers& users = session.TakeAsAdministrator();
  const int32_t id = SelectAccount(users, line.Word(1));
  const std::string name = users.User();
  if (users.CheckPass(password) || users.FindOld(name, password) != 0) {
    Fail(Exit::Refused, "La password scelta \xE8 gi\xE0 stata usata da " + name + ": sceglierne un'altra.");
  }
  Check(users.EditUser(id, name, password, users.Priv(), users.Stato(), users.DayPass(), users.DayStop(), kZeroDate,
                       kZeroDate),
        "cambiare la password");
  // A password an administrator chooses for someone else is known to two people: its
  // owner replaces it at the next logon, as a new account's first password.
  if (!own) users.LastPass(AddDays((env.clock != nullptr ? *env.clock : DefaultClock()).Now(), -kFirstPasswordAgeDays));
  if (const std::optional<int32_t> rc = users.AddOld(name, password)) Check(*rc, "registrare la password");
  session.Save();
  env.terminal->Out("Password di " + name + " cambiata.\n");
  return Exit::Ok;
}

Exit PurgeHistory(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 0, 0);
  StoreSession session(env, line);
  CUsers& users = session.TakeAsAdministrator();
  const int32_t entries = users.OldCount();
  Check(users.DelOldPassList(), "svuotare lo storico delle password");
  // The emptying saves by itself without telling how it went; this save tells.
  session.Save();
  env.terminal->Out("Storico delle password svuotato (" + std::to_string(entries) + " voci).\n");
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
  (void)users.DestroyAll();
  if (session.StoreExists()) Fail(Exit::Failure, "Impossibile distruggere l'archivio utenti " + users.StorePath() + ".");
  env.terminal->Out("Archivio utenti distrutto.\n");
  return Exit::Ok;
}

}  // namespace vlm::adm
