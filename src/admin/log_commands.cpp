// The daily logs of the checker: the days that have one, a plain copy of a day, removal
// of old days.
#include <algorithm>
#include <cstdio>
#include <string>

#include "admin/commands.h"
#include "admin/store_session.h"
#include "checker/mopt.h"
#include "common/app_error.h"
#include "common/error_numbers.h"
#include "log/crypt_log.h"

namespace vlm::adm {

namespace {
// Upper bound of --giorni, the same bound the settings command puts on MaxDaysLog.
constexpr int32_t kMaxLogDays = 36500;
// At most this many undecodable line numbers are named in CopyDay's warning; a longer list ends in
// ", ...".
constexpr size_t kLinesNamed = 20;
// Removing the logs of the last week or less is asked for in so many words.
constexpr int32_t kConfirmedBelowDays = 7;

// Returns when at least kConfirmedBelowDays days are kept or --conferma is present; --giorni 3
// alone ends with a usage failure, while --giorni 7 passes.
void ConfirmRecentRemoval(const CommandLine& line, int32_t keep) {
  if (keep >= kConfirmedBelowDays || line.Has("conferma")) return;
  Fail(Exit::Usage, "Rimuovere i log di meno di " + std::to_string(kConfirmedBelowDays) + " giorni fa (qui " +
                        std::to_string(keep) + ") richiede --conferma.");
}

// Year, month and day are padded to four, two and two digits: 29 October 2004 gives "2004-10-29".
std::string IsoDay(Date d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", Year(d), Month(d), Day(d));
  return text;
}

// "aaaa-mm-gg" as a day; a usage failure otherwise.
Date DayOperand(const std::string& text) {
  int year = 0;
  int month = 0;
  int day = 0;
  char rest = 0;
  // The length of ten and a count of exactly three conversions reject stray text: "2004-1-029"
  // reads month 1 and day 02, then %c takes the "9" and the count becomes four.
  if (text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) == 3 &&
      month >= 1 && month <= 12 && day >= 1 && year >= 100) {
    // The day has no upper bound above; it is accepted only when MakeDate gives back the same
    // month and day.
    const Date date = MakeDate(year, month, day);
    if (Month(date) == month && Day(date) == day) return date;
  }
  Fail(Exit::Usage, "Giorno non valido: " + text + " (si scrive aaaa-mm-gg, per esempio 2004-10-29).");
}

// Readies the checker's log of this machine (or of the folder --cartella-log names),
// enciphered; gives its folder.
std::string OpenLog(CCryptLog& log, const CommandLine& line, int32_t maxDays) {
  const std::string folder = line.Value("cartella-log").value_or(MOpt::LogFolder());
  // ListDays and CopyDay pass 0 days; RemoveOldDays passes the days to keep here, since DelLog
  // takes no count of its own.
  if (const int32_t rc = log.Constructor(folder, maxDays); rc != 0) {
    Fail(Exit::Failure, "Impossibile usare la cartella dei log " + folder +
                            (rc == err::RequestRefused ? std::string(".") : " (" + ErrorText(rc) + ")."));
  }
  return folder;
}

// The days with a log, oldest first.
std::vector<Date> Days(CCryptLog& log, const std::string& folder) {
  BoundedArray<Date> dates;
  int32_t total = 0;
  if (const int32_t rc = log.GetAllDates(dates, total); rc != 0) {
    Fail(Exit::Failure, "Impossibile elencare i log di " + folder + " (" + ErrorText(rc) +
                            "): un file ha un nome che non \xE8 un giorno.");
  }
  // The days are taken from position 1 through position total, skipping position 0; sorting then
  // gives oldest first, whatever order they came in.
  std::vector<Date> days(dates.Items().begin() + 1, dates.Items().begin() + 1 + total);
  std::sort(days.begin(), days.end());
  return days;
}

Exit ListDays(const Environment& env, const CommandLine& line) {
  CCryptLog log(CCryptLog::Setup{env.clock, nullptr});
  const std::string folder = OpenLog(log, line, 0);
  const std::vector<Date> days = Days(log, folder);
  std::string text;
  // With --tsv no heading or empty-folder sentence is printed, so an empty folder gives empty
  // output and each line is one day.
  if (!line.Has("tsv")) {
    text = days.empty() ? "Nessun log in " + folder + ".\n"
                        : "Giorni con un log in " + folder + " (" + std::to_string(days.size()) + "):\n";
  }
  for (Date d : days) text += IsoDay(d) + "\n";
  env.terminal->Out(text);
  return Exit::Ok;
}

std::string LineNumbers(const std::vector<int32_t>& numbers) {
  std::string text;
  // With 25 numbers the first 20 are joined by ", " and ", ..." follows; with 20 or fewer nothing
  // is appended.
  for (size_t i = 0; i < numbers.size() && i < kLinesNamed; ++i) text += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
  if (numbers.size() > kLinesNamed) text += ", ...";
  return text;
}

Exit CopyDay(const Environment& env, const CommandLine& line) {
  const Date day = DayOperand(line.Word(2));
  const std::string target = line.Word(3);
  CCryptLog log(CCryptLog::Setup{env.clock, nullptr});
  const std::string folder = OpenLog(log, line, 0);
  CopyLogReport report;
  // Without --sovrascrivi an existing target is left untouched and reported as a refusal, not as a
  // failure.
  const int32_t rc = log.CopyLog(day, target, &report, line.Has("sovrascrivi"));
  if (rc == err::FileNotFound) Fail(Exit::Failure, "Nessun log del " + IsoDay(day) + " in " + folder + ".");
  if (rc == err::FileAlreadyExists) {
    Fail(Exit::Refused, "Il file " + target + " esiste gi\xE0: nulla \xE8 stato scritto (--sovrascrivi per sostituirlo).");
  }
  if (rc != 0) Fail(Exit::Failure, "Impossibile copiare il log del " + IsoDay(day) + " in " + target + " (" + ErrorText(rc) + ").");
  env.terminal->Out("Log del " + IsoDay(day) + " copiato in " + target + ": " + std::to_string(report.lines) +
                    " righe.\n");
  // Lines that could not be deciphered are still copied as found; the warning goes to the error
  // stream and the exit is Exit::Undecodable, while a clean copy exits Ok.
  if (report.undecodable.empty()) return Exit::Ok;
  env.terminal->Err("Attenzione: " + std::to_string(report.undecodable.size()) + " righe su " +
                    std::to_string(report.lines) + " non si possono decifrare (righe " +
                    LineNumbers(report.undecodable) + "): sono copiate come si trovano nel log.\n");
  return Exit::Undecodable;
}

Exit RemoveOldDays(const Environment& env, const CommandLine& line) {
  int32_t keep = 0;
  // An explicit --giorni wins, even 0; otherwise the MaxDaysLog setting decides, and an unreadable
  // setting asks for --giorni instead.
  if (line.Has("giorni")) {
    keep = NumberOption(line, "giorni", 0, 0, kMaxLogDays);
  } else {
    try {
      keep = MOpt::MaxDaysLog();
    } catch (const AppError& e) {
      Fail(Exit::Failure, "L'impostazione MaxDaysLog non \xE8 valida (" + ErrorText(e.Number()) + "): indicare --giorni.");
    }
  }
  // Repeated here because a count taken from MaxDaysLog was not checked in Logs.
  ConfirmRecentRemoval(line, keep);
  CCryptLog log(CCryptLog::Setup{env.clock, nullptr});
  const std::string folder = OpenLog(log, line, keep);
  std::vector<std::string> foreign;
  if (const int32_t rc = log.DelLog(&foreign); rc != 0) {
    Fail(Exit::Failure, "Impossibile rimuovere i log vecchi di " + folder + " (" + ErrorText(rc) + ").");
  }
  env.terminal->Out("Rimossi da " + folder + " i log di pi\xF9 di " + std::to_string(keep) + " giorni fa.\n");
  // Files in the folder that are not logs are listed in name order but left in place, and the
  // command still ends with Exit::Ok.
  if (foreign.empty()) return Exit::Ok;
  std::sort(foreign.begin(), foreign.end());
  std::string kept = "File lasciati al loro posto perch\xE9 non sono log (" + std::to_string(foreign.size()) + "):\n";
  for (const std::string& file : foreign) kept += "  " + file + "\n";
  env.terminal->Out(kept);
  return Exit::Ok;
}
}  // namespace

Exit Logs(const Environment& env, const CommandLine& line) {
  // A bare "log" lists the days.
  const std::string action = line.words.size() > 1 ? line.Word(1) : "giorni";
  if (action != "giorni" && action != "copia" && action != "pulisci") {
    Fail(Exit::Usage, "log vuole giorni, copia oppure pulisci: " + action);
  }
  // The shape, the day and a short --giorni are checked before the store session, so a usage
  // mistake ends the command before any password is asked.
  if (action == "copia") {
    CheckShape(line, 2, 2, 2, {"sovrascrivi"}, {"il giorno (aaaa-mm-gg)", "il file in cui copiare il log"});
    (void)DayOperand(line.Word(2));
  } else if (action == "pulisci") {
    CheckShape(line, 2, 0, 0, {"giorni", "conferma"});
    if (line.Has("giorni")) ConfirmRecentRemoval(line, NumberOption(line, "giorni", 0, 0, kMaxLogDays));
  } else {
    CheckShape(line, 2, 0, 0, {"tsv"});
  }
  // The logs tell what users did: only an administrator reads or removes them.
  StoreSession session(env, line, StoreScope::System);
  (void)session.LoadAsAdministrator();
  // Each action opens the log on its own after the administrator has been checked; the store is
  // only loaded, never claimed.
  if (action == "copia") return CopyDay(env, line);
  if (action == "pulisci") return RemoveOldDays(env, line);
  return ListDays(env, line);
}

}  // namespace vlm::adm
