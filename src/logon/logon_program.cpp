#include "logon/logon_program.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/ansi.h"
#include "common/app_error.h"
#include "common/audit.h"
#include "common/datetime.h"
#include "common/error_numbers.h"
#include "logon/logon_rules.h"
#include "logon/logon_texts.h"
#include "common/secret_text.h"
#include "users/last_login.h"
#include "users/status_user.h"

namespace vlm::logon {

namespace {
constexpr int32_t kMillisecondsPerSecond = 1000;

// What an attempt leads to: the program ends, or the logon form comes again with a message.
struct Step {
  std::optional<LogonEnd> end;
  std::string message;
  bool error = true;  // a refusal or a failure (shown in red), not a hint
};

Step Again(std::string message) { return {std::nullopt, std::move(message)}; }
// The logon form again with its opening hint.
Step BackToLogon() { return {std::nullopt, text::kLocked, false}; }

platform::LockForm Form(const char* title, const std::string& message, const char* firstLabel,
                        const char* secondLabel, const char* button) {
  platform::LockForm form;
  form.title = title;
  form.message = message;
  form.firstLabel = firstLabel;
  form.secondLabel = secondLabel;
  form.button = button;
  return form;
}

class LogonSession {
 public:
  LogonSession(const LogonEnvironment& env, std::optional<UnrecordedLogon>& unrecorded)
      : env_(env), clock_(env.clock != nullptr ? *env.clock : DefaultClock()), unrecorded_(unrecorded) {}

  LogonEnd Run() {
    std::string message = text::kLocked;
    bool error = false;
    for (;;) {
      WaitAfterFailures();
      platform::LockForm form = Form(text::kTitle, message, text::kUserLabel, text::kPasswordLabel, text::kLogonButton);
      form.firstValue = lastName_;
      form.messageIsError = error;
      platform::LockAnswer answer;
      const bool answered = env_.screen->Ask(form, answer);
      SecretText password;
      password.TakeFrom(answer.second);
      if (!answered) return LogonEnd::ScreenGone;
      const Step step = Guarded([&] { return Attempt(Trim(answer.first), password.Text()); });
      if (step.end) return *step.end;
      message = step.message;
      error = step.error;
    }
  }

 private:
  // An error raised by the store or the cipher ends the attempt, not the lock.
  static Step Guarded(const std::function<Step()>& work) {
    try {
      return work();
    } catch (const AppError& error) {
      return Again(text::Unexpected(error.Number()));
    } catch (const std::exception&) {
      return Again(text::kUnexpected);
    }
  }

  Step Attempt(const std::string& name, const std::string& password) {
    if (name.empty()) return Again(text::kNoName);
    lastName_ = name;
    std::unique_ptr<CUsers> users;
    if (const int32_t rc = env_.store->Load(users); rc != 0) {
      audit::Record(audit::StoreError("lettura", rc));
      return Again(text::StoreUnreadable(rc));
    }
    const LogonCheck check = CheckLogon(*users, name, password, clock_.Now());
    if (check.verdict == Verdict::Refused) {
      ++failures_;
      // The name only when it is an account: a password typed into the name field stays out of the log.
      audit::Record(audit::LogonRefused(users->FindUser(name, false) != 0 ? name : std::string()));
      return Again(text::kRefused);
    }
    failures_ = 0;
    if (check.lastAdministratorKept) {
      audit::Record(audit::LastAdministratorKept(check.name));
      if (env_.recordEvent) env_.recordEvent(check.name, text::kLastAdministratorKept);
    }
    switch (check.verdict) {
      case Verdict::Inactive:
        return Suspend(check);
      case Verdict::PasswordExpired:
        return ChangePassword(check, password);
      default:
        return LogOn(check, password);
    }
  }

  Step Suspend(const LogonCheck& check) {
    const Date now = clock_.Now();
    const WriteResult written = env_.store->Change([&](CUsers& users) {
      if (Recheck(users, check, now).verdict != Verdict::Inactive) return false;
      users.Stato(CStatusUser::Sospeso());
      return true;
    });
    if (written.outcome == WriteOutcome::Saved) audit::Record(audit::SuspendedForInactivity(check.name));
    return written.outcome == WriteOutcome::Saved ? Again(text::kSuspended) : Again(WriteProblem(written));
  }

  Step LogOn(const LogonCheck& check, const std::string& password) {
    const Date now = clock_.Now();
    const WriteResult written = env_.store->Change([&](CUsers& users) {
      if (Recheck(users, check, now).verdict != Verdict::Granted) return false;
      // A password kept as given, or hashed with fewer rounds, gets today's hash.
      (void)users.RenewPass(password);
      RecordLogon(users, now);
      return true;
    });
    if (written.outcome == WriteOutcome::Abandoned) return Again(text::kStoreChanged);
    // The rightful user gets in even when the logon cannot be recorded (a full disk, a
    // store that another program holds or that cannot be had): the event log says so.
    if (written.outcome != WriteOutcome::Saved) {
      audit::Record(audit::LogonNotRecorded(check.name, NotRecordedReason(written)));
      unrecorded_ = UnrecordedLogon{check, now};
    }
    audit::Record(audit::LogonGranted(check.name));
    return {LogonEnd::Unlocked, {}};
  }

  static std::string NotRecordedReason(const WriteResult& written) {
    switch (written.outcome) {
      case WriteOutcome::Busy:
        return "archivio in uso da un altro programma";
      case WriteOutcome::NoAnswer:
        return "il controllo attivit\xE0 non ha ceduto l'archivio";
      default:
        return "errore " + std::to_string(written.error) + ": " + err::Description(written.error);
    }
  }

  Step ChangePassword(const LogonCheck& check, const std::string& current) {
    audit::Record(audit::PasswordExpired(check.name));
    std::string message = text::Expired(check.name);
    bool error = false;
    for (;;) {
      platform::LockForm form =
          Form(text::kChangeTitle, message, text::kNewPasswordLabel, text::kAgainLabel, text::kChangeButton);
      form.firstIsSecret = true;
      form.messageIsError = error;
      platform::LockAnswer answer;
      const bool answered = env_.screen->Ask(form, answer);
      SecretText first;
      SecretText again;
      first.TakeFrom(answer.first);
      again.TakeFrom(answer.second);
      if (!answered) return {LogonEnd::ScreenGone, {}};
      if (first.Text().empty() && again.Text().empty()) return BackToLogon();

      // The history is read afresh, so the choice is judged on the store as it is now.
      std::unique_ptr<CUsers> users;
      if (const int32_t rc = env_.store->Load(users); rc != 0) return Again(text::StoreUnreadable(rc));
      if (Recheck(*users, check, clock_.Now()).verdict != Verdict::PasswordExpired) return Again(text::kStoreChanged);
      const NewPasswordProblem problem = CheckNewPassword(*users, check.name, first.Text(), again.Text());
      if (problem != NewPasswordProblem::None) {
        message = ProblemText(problem);
        error = true;
        continue;
      }
      const Date now = clock_.Now();
      const WriteResult written = env_.store->Change([&](CUsers& fresh) {
        if (Recheck(fresh, check, now).verdict != Verdict::PasswordExpired ||
            CheckNewPassword(fresh, check.name, first.Text(), again.Text()) != NewPasswordProblem::None) {
          return false;
        }
        // Both go into the history: the replaced one so that it is refused from now on
        // (when an older program did not record it), the new one as every program does.
        if (fresh.FindOld(check.name, current) == 0) Recorded(fresh.AddOld(check.name, current));
        Recorded(fresh.AddOld(check.name, first.Text()));
        fresh.Pass(first.Text());
        fresh.LastPass(now);
        RecordLogon(fresh, now);
        return true;
      });
      if (written.outcome == WriteOutcome::Saved) {
        audit::Record(audit::PasswordChanged(check.name));
        audit::Record(audit::LogonGranted(check.name));
        return {LogonEnd::Unlocked, {}};
      }
      return Again(WriteProblem(written));
    }
  }

  static void Recorded(const std::optional<int32_t>& failure) {
    if (failure) Raise(*failure);
  }

  // The selected account has logged on now (on a second that tells a logon; last_login.h).
  static void RecordLogon(CUsers& users, Date now) {
    users.LastLogin(LogonStamp(now));
    users.ActiveUsr(users.User());
  }

  static std::string ProblemText(NewPasswordProblem problem) {
    switch (problem) {
      case NewPasswordProblem::Mismatch:
        return text::kMismatch;
      case NewPasswordProblem::TooShort:
        return text::TooShort();
      default:
        return text::kUsedBefore;
    }
  }

  [[nodiscard]] std::string WriteProblem(const WriteResult& written) const {
    if (written.outcome == WriteOutcome::LoadFailed || written.outcome == WriteOutcome::SaveFailed) {
      audit::Record(audit::StoreError(written.outcome == WriteOutcome::LoadFailed ? "lettura" : "scrittura",
                                      written.error));
    }
    switch (written.outcome) {
      case WriteOutcome::Busy:
        return text::kStoreBusy;
      case WriteOutcome::NoAnswer:
        return text::NoAnswer(env_.handOverTimeoutMs);
      case WriteOutcome::LoadFailed:
        return text::StoreUnreadable(written.error);
      case WriteOutcome::SaveFailed:
        return text::StoreUnwritable(written.error);
      default:
        return text::kStoreChanged;
    }
  }

  // The growing delay after repeated refusals, counted down on the screen; once per refusal.
  void WaitAfterFailures() {
    if (waitedAfter_ == failures_) return;
    waitedAfter_ = failures_;
    if (FailureDelaySeconds(failures_) > 0) audit::Record(audit::DelayEngaged(FailureDelaySeconds(failures_), failures_));
    for (int32_t seconds = FailureDelaySeconds(failures_); seconds > 0; --seconds) {
      env_.screen->Show(text::kTitle, text::Wait(seconds));
      env_.pause(kMillisecondsPerSecond);
    }
  }

  const LogonEnvironment& env_;
  const Clock& clock_;
  std::optional<UnrecordedLogon>& unrecorded_;
  std::string lastName_;
  int32_t failures_ = 0;
  int32_t waitedAfter_ = 0;
};

// Why a logon written late is given up, for the event log.
constexpr char kLateLogonNotNeeded[] = "l'archivio \xE8 cambiato nel frattempo (un accesso successivo, o l'utente "
                                       "modificato)";

std::string LateLogonGaveUp(int64_t waitedMs) {
  constexpr int64_t kMinute = 60 * 1000;
  constexpr int64_t kHour = 60 * kMinute;
  const int64_t hours = waitedMs / kHour;
  const int64_t minutes = std::max<int64_t>(1, waitedMs / kMinute);
  const std::string span = hours >= 1 ? std::to_string(hours) + (hours == 1 ? " ora" : " ore")
                                      : std::to_string(minutes) + (minutes == 1 ? " minuto" : " minuti");
  return "l'archivio non l'ha accettato in " + span + " di tentativi";
}

// The logon written late into `users`: false when the store no longer wants it.
bool WriteLate(CUsers& users, const UnrecordedLogon& logon) {
  const Date stamp = LogonStamp(logon.at);
  bool loggedOnSince = false;
  for (int32_t i = 1; i <= users.Count(); ++i) {
    users.Index(i);
    if (MarkOf(users.LastLogin()) == LoginMark::Logon && users.LastLogin() > stamp) loggedOnSince = true;
  }
  // Dates have one second: one equal to the stamp is no later logon.
  if (Recheck(users, logon.check, logon.at).verdict != Verdict::Granted || users.LastLogin() > stamp) return false;
  users.LastLogin(stamp);
  // Whoever logged on since is the one at the workstation now.
  if (!loggedOnSince) users.ActiveUsr(users.User());
  return true;
}

WriteOutcome TryLate(const LogonStore& store, const UnrecordedLogon& logon) {
  try {
    return store.Change([&](CUsers& users) { return WriteLate(users, logon); }).outcome;
  } catch (const std::exception&) {
    return WriteOutcome::LoadFailed;  // tried again, as any other failure
  }
}
}  // namespace

LogonEnd RunLogon(const LogonEnvironment& env) {
  std::optional<UnrecordedLogon> unrecorded;
  return RunLogon(env, unrecorded);
}

LogonEnd RunLogon(const LogonEnvironment& env, std::optional<UnrecordedLogon>& unrecorded) {
  unrecorded.reset();
  return LogonSession(env, unrecorded).Run();
}

LateRecord RecordLogonLater(const UnrecordedLogon& logon, const LateRecordRules& rules) {
  const std::string& user = logon.check.name;
  const std::string when = FormatTime(LogonStamp(logon.at));
  int64_t waited = 0;
  // Never below a millisecond: the store is not asked in a busy loop.
  int64_t wait = std::max<int64_t>(1, rules.firstWaitMs);
  while (waited < rules.giveUpAfterMs) {
    rules.pause(static_cast<int32_t>(wait));
    waited += wait;
    wait = std::max<int64_t>(1, std::min<int64_t>(wait * 2, rules.longestWaitMs));
    switch (TryLate(*rules.store, logon)) {
      case WriteOutcome::Saved:
        audit::Record(audit::LogonRecordedLate(user, when));
        return LateRecord::Recorded;
      case WriteOutcome::Abandoned:
        audit::Record(audit::LateLogonDropped(user, when, kLateLogonNotNeeded));
        return LateRecord::NotNeeded;
      default:
        break;
    }
  }
  audit::Record(audit::LateLogonDropped(user, when, LateLogonGaveUp(rules.giveUpAfterMs)));
  return LateRecord::GaveUp;
}

}  // namespace vlm::logon
