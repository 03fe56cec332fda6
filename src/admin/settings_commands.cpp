// The checker's settings, read and written where the checker reads them.
#include <climits>
#include <string>

#include "admin/commands.h"
#include "admin/store_session.h"
#include "admin/text_table.h"
#include "checker/mopt.h"
#include "common/ansi.h"
#include "common/app_error.h"
#include "users/password_policy.h"
#include "users/users.h"

namespace vlm::adm {

namespace {
// Highest MaxDaysLog accepted, the same bound --giorni has in the log commands.
constexpr int32_t kMaxLogDays = 36500;

// A setting this command knows, with the inclusive range a new value must fall in and the text
// shown when it does not.
struct SettingRule {
  const char* name;
  int32_t min;
  int32_t max;
  const char* valueHelp;  // what the value means, for a refusal
};

// The order here is the order of the listing; a name outside these four is refused by RuleNamed.
const SettingRule kRules[] = {
    {MOpt::kAutolk, 0, INT32_MAX, "i secondi di inattivit\xE0 prima del blocco (0 = nessun blocco)"},
    {MOpt::kWriteLog, 0, 1, "1 per registrare le finestre nel log, 0 per non farlo"},
    {MOpt::kMaxDaysLog, 0, kMaxLogDays, "i giorni per cui i log restano sul disco"},
    {kHistoryDepthSetting, kMinHistoryDepth, kMaxHistoryDepth,
     "quante delle ultime password di ogni utente sono rifiutate (da 0 a 24)"},
};

const SettingRule& RuleNamed(const std::string& name) {
  for (const SettingRule& rule : kRules) {
    // Names match without regard to case, so "maxdayslog" finds MaxDaysLog; the table's spelling
    // is the one read and written.
    if (ToLower(name) == ToLower(rule.name)) return rule;
  }
  Fail(Exit::Usage, "Impostazione sconosciuta: " + name + " (sono Autolk, WriteLog, MaxDaysLog e PassHistory).");
}

// What the checker makes of the setting, as a person reads it.
std::string Meaning(const MOpt::Settings& settings, const SettingRule& rule) {
  // Each value goes through its accessor, and any AppError it throws shows as a not-valid text
  // instead of ending the listing; MaxDaysLog is the only rule left for the last return.
  try {
    const std::string name = rule.name;
    if (name == MOpt::kAutolk) {
      const int32_t seconds = settings.Autolk();
      return seconds > 0 ? "blocco dopo " + std::to_string(seconds) + " secondi di inattivit\xE0"
                         : "nessun blocco per inattivit\xE0";
    }
    if (name == MOpt::kWriteLog) {
      return settings.WriteLog() ? "finestre registrate nel log" : "finestre non registrate";
    }
    if (name == kHistoryDepthSetting) {
      CUsers::Setup setup;
      setup.storePath = "-";  // only the setting is read
      return "rifiutate le ultime " + std::to_string(CUsers(setup).HistoryDepth()) + " password di ogni utente";
    }
    return "log conservati per " + std::to_string(settings.MaxDaysLog()) + " giorni";
  } catch (const AppError&) {
    return "valore non valido: il controllo attivit\xE0 non lo pu\xF2 leggere";
  }
}
}  // namespace

Exit CheckerSettings(const Environment& env, const CommandLine& line) {
  // No operand lists all settings, one operand prints a raw value, and two write it; reading needs
  // no administrator.
  CheckShape(line, 1, 0, 2, {"tsv"});
  const MOpt::Settings settings;
  if (line.words.size() == 1) {
    std::vector<TableRow> rows;
    for (const SettingRule& rule : kRules) {
      TableRow row = {rule.name, settings.Read(rule.name)};
      // With --tsv only the name and raw value are printed, without the meaning column.
      if (!line.Has("tsv")) row.push_back(Meaning(settings, rule));
      rows.push_back(row);
    }
    env.terminal->Out(FormatTable(rows, line.Has("tsv")));
    return Exit::Ok;
  }
  const SettingRule& rule = RuleNamed(line.Word(1));
  if (line.words.size() == 2) {
    env.terminal->Out(settings.Read(rule.name) + "\n");
    return Exit::Ok;
  }
  // Blanks around the value are dropped before the range check, so " 30 " is saved as "30".
  const std::string value = Trim(line.Word(2));
  if (!WholeNumber(value, rule.min, rule.max)) {
    Fail(Exit::Refused, std::string(rule.name) + " vuole " + rule.valueHelp + ": " + line.Word(2));
  }
  // The administrator is checked only after the name and value are valid, so a bad value is
  // refused without asking for a password.
  StoreSession session(env, line, StoreScope::System);
  (void)session.LoadAsAdministrator();
  if (const int16_t rc = settings.Save(rule.name, value); rc != 0) {
    Fail(Exit::Failure, "Impossibile scrivere " + std::string(rule.name) + " nel registro (codice " +
                            std::to_string(rc) + ").");
  }
  env.terminal->Out(std::string(rule.name) + " = " + value + " (" + Meaning(settings, rule) + ").\n");
  return Exit::Ok;
}

}  // namespace vlm::adm
