// The logon program's course on a scripted lock screen: the rules against a real store
// file, what each answer leaves in the store, the delay after refusals and the hand-over.
#include "logon/logon_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/channel.h"
#include "common/claim_owner.h"
#include "logon/fake_lock_screen.h"
#include "logon/logon_texts.h"
#include "platform/file_system.h"
#include "users/last_login.h"
#include "users/scripted_channel.h"
#include "users/users_test_support.h"
#include "support/audit_sink.h"

namespace vlm::logon {
namespace {

// The checker's end of the channel: it hands the store over at the pause after an
// "Unlock-Please", unless it is mute.
struct CheckerEnd {
  explicit CheckerEnd(const std::string& start) : channel(std::make_shared<test::ScriptedChannel>(start)) {}
  void Tick() const {
    if (!mute && channel->Read() == channel::kUnlockPlease) channel->Set(channel::kFree);
  }
  std::shared_ptr<test::ScriptedChannel> channel;
  bool mute = false;
};

class LogonProgramTest : public test::StoreTest {
 protected:
  void SetUp() override {
    std::unique_ptr<CUsers> users = NewUsers();
    Add(*users, "mario", 2, 90, 30, -1, -10, true);
    Add(*users, "Luigi", 1, 0, 0, -400, -400, true);
    Add(*users, "anna", 2, 0, 0, -1, -1, true, CStatusUser::Sospeso());
    Add(*users, "vecchio", 2, 90, 30, -31, -10, true);
    Add(*users, "esatto", 2, 90, 30, -30, -90, true);
    Add(*users, "scaduto", 2, 90, 30, -2, -91, true);
    Add(*users, "nonregistrato", 2, 90, 30, -2, -91, false);
    Add(*users, "cancellato", 2, 0, 0, -1, -1, true, CStatusUser::Eliminato());
    ASSERT_FALSE(users->AddOld("scaduto", "scaduto-old1").has_value());
    users->ActiveUsr("Luigi");
    ASSERT_EQ(users->SaveData(), 0);
  }

  // Password "<name>-pass1"; the dates are days before the clock's now.
  void Add(CUsers& users, const std::string& name, int32_t priv, int32_t dayPass, int32_t dayStop, int32_t login,
           int32_t pass, bool recorded, int32_t stato = CStatusUser::Attivo()) {
    ASSERT_EQ(users.AddUser(name, name + "-pass1", priv, stato, dayPass, dayStop), 0);
    users.Index(users.Count());
    users.LastLogin(AddDays(clock_.Now(), login));
    users.LastPass(AddDays(clock_.Now(), pass));
    if (recorded) {
      ASSERT_FALSE(users.AddOld(name, name + "-pass1").has_value());
    }
  }

  std::unique_ptr<CUsers> Loaded() {
    std::unique_ptr<CUsers> users = NewUsers();
    EXPECT_EQ(users->GetData(), 0);
    return users;
  }

  StoreWay Way() {
    StoreWay way;
    way.setup = MakeSetup();
    if (checker_) way.openChannel = [this] { return checker_->channel; };
    way.pause = [this](int32_t ms) {
      if (checker_) checker_->Tick();
      clock_.AdvanceSeconds(ms / 1000.0);
    };
    way.handOverTimeoutMs = 1000;
    return way;
  }

  LogonEnd Run() {
    const LogonStore store(Way());
    std::optional<UnrecordedLogon> unrecorded;
    return Run(store, unrecorded);
  }

  LogonEnd Run(const LogonStore& store, std::optional<UnrecordedLogon>& unrecorded) {
    LogonEnvironment env;
    env.screen = &screen_;
    env.clock = &clock_;
    env.pause = [this](int32_t ms) { waitedMs_ += ms; };
    env.store = &store;
    env.handOverTimeoutMs = 1000;
    env.recordEvent = [this](const std::string& user, const std::string& text) { events_.push_back(user + ": " + text); };
    return RunLogon(env, unrecorded);
  }

  test::FakeLockScreen screen_;
  std::optional<CheckerEnd> checker_;
  int32_t waitedMs_ = 0;
  std::vector<std::string> events_;
};

TEST_F(LogonProgramTest, TheRightPasswordUnlocksAndRecordsOnlyTheLogon) {
  // "esatto" stands exactly at the end of both periods.
  for (const char* name : {"mario", "esatto", "Luigi"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<CUsers> expected = Loaded();
    screen_.Answer(name, std::string(name) + "-pass1");
    ASSERT_EQ(Run(), LogonEnd::Unlocked);

    expected->Index(expected->FindUser(name, false));
    expected->LastLogin(LogonStamp(clock_.Now()));
    const std::unique_ptr<CUsers> after = Loaded();
    EXPECT_EQ(after->UdtToString(), expected->UdtToString());
    EXPECT_EQ(after->UdtToString2(), expected->UdtToString2());
    EXPECT_EQ(after->ActiveUsr(), name);
    clock_.AdvanceSeconds(60);
  }
  EXPECT_EQ(screen_.forms.front().title, text::kTitle);
  EXPECT_FALSE(screen_.forms.front().firstIsSecret);
}

TEST_F(LogonProgramTest, EveryRefusalSaysTheSameAndChangesNothing) {
  const std::string before = test::ReadFileBytes(storePath_);
  const std::vector<std::pair<std::string, std::string>> attempts = {
      {"mario", "sbagliata"},         {"mario", ""},
      {"Mario", "mario-pass1"},       {"nessuno", "nessuno-pass1"},
      {"anna", "anna-pass1"},         {"cancellato", "cancellato-pass1"},
      {"vecchio", "sbagliata"},       {"scaduto", "sbagliata"},
  };
  for (const auto& [name, password] : attempts) screen_.Answer(name, password);
  EXPECT_EQ(Run(), LogonEnd::ScreenGone);

  std::vector<std::string> expected(attempts.size() + 1, text::kRefused);
  expected.front() = text::kLocked;
  EXPECT_EQ(screen_.Messages(), expected);
  std::vector<bool> errors(expected.size(), true);
  errors.front() = false;
  EXPECT_EQ(screen_.Errors(), errors);
  EXPECT_EQ(test::ReadFileBytes(storePath_), before);
  for (const auto& [name, password] : attempts) {
    for (const std::string& message : screen_.Messages()) {
      if (!password.empty()) {
        EXPECT_EQ(message.find(password), std::string::npos);
      }
    }
  }
  // The last name typed stands in the next form; a trimmed name is the name.
  EXPECT_EQ(screen_.forms.back().firstValue, "scaduto");
}

TEST_F(LogonProgramTest, AnInactiveAccountIsSuspendedOnlyByItsOwnPassword) {
  const std::unique_ptr<CUsers> expected = Loaded();
  screen_.Answer("vecchio", "sbagliata");
  screen_.Answer("vecchio", "vecchio-pass1");
  screen_.Answer("vecchio", "vecchio-pass1");
  EXPECT_EQ(Run(), LogonEnd::ScreenGone);
  EXPECT_EQ(screen_.Messages(),
            (std::vector<std::string>{text::kLocked, text::kRefused, text::kSuspended, text::kRefused}));

  expected->Index(expected->FindUser("vecchio", false));
  expected->Stato(CStatusUser::Sospeso());
  const std::unique_ptr<CUsers> after = Loaded();
  EXPECT_EQ(after->UdtToString(), expected->UdtToString());
  EXPECT_EQ(after->UdtToString2(), expected->UdtToString2());
  EXPECT_EQ(after->ActiveUsr(), "Luigi");
}

TEST_F(LogonProgramTest, AnExpiredPasswordIsReplacedBeforeGettingIn) {
  struct Case {
    const char* name;
    int32_t newHistoryEntries;  // the replaced password too, when nobody recorded it
  };
  for (const Case& c : {Case{"scaduto", 1}, Case{"nonregistrato", 2}}) {
    SCOPED_TRACE(c.name);
    screen_ = test::FakeLockScreen();
    const std::string name = c.name;
    const std::unique_ptr<CUsers> before = Loaded();
    screen_.Answer(name, name + "-pass1");
    screen_.Answer("diversa-1", "diversa-2");
    screen_.Answer("corta", "corta");
    screen_.Answer(name + "-pass1", name + "-pass1");
    if (name == "scaduto") screen_.Answer("scaduto-old1", "scaduto-old1");
    screen_.Answer("nuova-password", "nuova-password");
    ASSERT_EQ(Run(), LogonEnd::Unlocked);

    std::vector<std::string> messages = {text::kLocked, text::Expired(name), text::kMismatch, text::TooShort(),
                                         text::kUsedBefore};
    if (name == "scaduto") messages.push_back(text::kUsedBefore);
    EXPECT_EQ(screen_.Messages(), messages);
    // The opening hint and the explanation are not errors; every refusal after them is.
    std::vector<bool> errors(messages.size(), true);
    errors[0] = errors[1] = false;
    EXPECT_EQ(screen_.Errors(), errors);
    EXPECT_EQ(screen_.forms[1].title, text::kChangeTitle);
    EXPECT_TRUE(screen_.forms[1].firstIsSecret);

    const std::unique_ptr<CUsers> after = Loaded();
    const int32_t id = after->FindUser(name, false);
    after->Index(id);
    EXPECT_TRUE(after->CheckPass("nuova-password"));
    // The store keeps dates to the second.
    EXPECT_EQ(SecondsBetween(after->LastPass(), clock_.Now()), 0);
    // A logon is written on a second of its own, never on an administrative mark.
    EXPECT_EQ(SecondsBetween(after->LastLogin(), LogonStamp(clock_.Now())), 0);
    EXPECT_EQ(MarkOf(after->LastLogin()), LoginMark::Logon);
    EXPECT_EQ(after->ActiveUsr(), name);
    EXPECT_EQ(after->OldCount(), before->OldCount() + c.newHistoryEntries);
    EXPECT_NE(after->FindOld(name, name + "-pass1"), 0);
    EXPECT_NE(after->FindOld(name, "nuova-password"), 0);

    // Every other account as it was.
    before->Index(id);
    before->Pass("x");
    after->Pass("x");
    before->LastPass(after->LastPass());
    before->LastLogin(after->LastLogin());
    const std::string beforeText = before->UdtToString();
    const std::string afterText = after->UdtToString();
    const auto withoutAccount = [&](const std::string& text) {
      const size_t start = text.find(name + '\x01');
      return text.substr(0, start) + text.substr(text.find('\r', start));
    };
    EXPECT_EQ(withoutAccount(afterText), withoutAccount(beforeText));
    clock_.AdvanceSeconds(60);
  }
}

TEST_F(LogonProgramTest, EmptyNewPasswordsGoBackToTheLogonAndChangeNothing) {
  const std::string before = test::ReadFileBytes(storePath_);
  screen_.Answer("scaduto", "scaduto-pass1");
  screen_.Answer("", "");
  EXPECT_EQ(Run(), LogonEnd::ScreenGone);
  EXPECT_EQ(screen_.Messages(), (std::vector<std::string>{text::kLocked, text::Expired("scaduto"), text::kLocked}));
  // Back at the logon is no refusal: no error is shown.
  EXPECT_EQ(screen_.Errors(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(test::ReadFileBytes(storePath_), before);
}

TEST_F(LogonProgramTest, RepeatedRefusalsMakeTheNextAttemptWaitLonger) {
  for (int i = 0; i < 6; ++i) screen_.Answer("mario", "sbagliata");
  screen_.Answer("", "");  // an empty name is no refusal: no new wait
  screen_.Answer("mario", "mario-pass1");
  ASSERT_EQ(Run(), LogonEnd::Unlocked);
  EXPECT_EQ(waitedMs_, (2 + 4 + 8 + 16) * 1000);
  ASSERT_EQ(screen_.shown.size(), 30u);
  EXPECT_EQ(screen_.shown[0], "Troppi tentativi errati. Attendere 2 secondi...");
  EXPECT_EQ(screen_.shown[1], "Troppi tentativi errati. Attendere 1 secondo...");
  EXPECT_EQ(screen_.shown[2], "Troppi tentativi errati. Attendere 4 secondi...");
  EXPECT_EQ(screen_.Messages()[7], text::kNoName);
}

TEST_F(LogonProgramTest, TheCheckerHandsTheStoreOverForTheLogon) {
  checker_.emplace(channel::kGLockCk);
  screen_.Answer("mario", "mario-pass1");
  ASSERT_EQ(Run(), LogonEnd::Unlocked);
  EXPECT_EQ(checker_->channel->written,
            (std::vector<std::string>{channel::kUnlockPlease, kLogonClaim, channel::kLockPlease}));
  EXPECT_EQ(Loaded()->ActiveUsr(), "mario");
}

// Whatever keeps the logon from being recorded, the right password unlocks; the store
// stays as it was and the event log says what happened.
TEST_F(LogonProgramTest, ALogonThatCannotBeRecordedStillUnlocks) {
  const std::string before = test::ReadFileBytes(storePath_);
  const struct {
    const char* name;
    std::function<std::shared_ptr<void>()> spoil;
    const char* why;
  } cases[] = {
      {"a checker that does not answer",
       [this] {
         checker_.emplace(channel::kGLockCk);
         checker_->mute = true;
         return std::shared_ptr<void>();
       },
       "il controllo attivit\xE0 non ha ceduto l'archivio"},
      {"a store that another program holds",
       [this] {
         checker_.emplace("VelmoranAdm");
         return std::make_shared<claims::Presence>("VelmoranAdm");  // a claimant that still runs
       },
       "archivio in uso da un altro programma"},
      // Saving fails as on a full disk: the store cannot be replaced while this lock stands.
      {"a save that fails",
       [this] {
         auto lock = std::make_shared<platform::File>();
         EXPECT_EQ(platform::OpenFile(storePath_, platform::Access::Read, platform::Share::Read,
                                      platform::Disposition::OpenExisting, *lock),
                   0);
         return std::shared_ptr<void>(lock);
       },
       "errore 70: Autorizzazione negata"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    checker_.reset();
    screen_ = test::FakeLockScreen();
    const std::shared_ptr<void> spoiled = c.spoil();
    test::AuditRecorder audit;
    screen_.Answer("mario", "mario-pass1");
    EXPECT_EQ(Run(), LogonEnd::Unlocked);
    EXPECT_EQ(audit.Texts(audit::EventId::LogonNotRecorded),
              (std::vector<std::string>{std::string("Accesso consentito all'utente \"mario\" senza registrarlo "
                                                    "nell'archivio utenti (") +
                                        c.why + "): la data dell'ultimo accesso resta quella di prima."}));
    EXPECT_EQ(audit.Texts(audit::EventId::LogonGranted).size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(storePath_), before);
    if (checker_ && checker_->mute) {
      EXPECT_EQ(checker_->channel->Read(), channel::kLockPlease) << "the checker is asked to take the store back";
    }
  }
}

// A disk with no space for the first `failing` saves (61), as the real store saves after.
class FullDiskStore final : public LogonStore {
 public:
  FullDiskStore(StoreWay way, int32_t failing) : LogonStore(std::move(way)), failing_(failing) {}
  WriteResult Change(const std::function<bool(CUsers&)>& change) const override {
    if (failing_ == 0) return LogonStore::Change(change);
    --failing_;
    return {WriteOutcome::SaveFailed, 61};
  }

 private:
  mutable int32_t failing_;
};

// A logon the full disk did not take is written when space returns, under the logon's
// rules again: the date it had, the active user unless someone logged on since; tried
// after growing waits that hold neither the store nor its lock, up to a bound.
TEST_F(LogonProgramTest, AnUnrecordedLogonIsWrittenWhenSpaceReturns) {
  const std::string marioAt = "10:30:01";  // the logon's stamp: the clock's 10:30:00 falls on a mark
  const struct {
    const char* name;
    int32_t failingSaves;  // the logon's own save included
    std::function<void()> meanwhile;  // before the late write begins
    LateRecord expected;
    std::vector<int32_t> waits;
    const char* activeUser;
    bool marioHasTheLogon;  // mario's LastLogin is the unrecorded logon's
    audit::EventId event;
    std::string eventText;
  } cases[] = {
      {"space returns after three failed attempts", 4, [] {}, LateRecord::Recorded,
       {5000, 10000, 20000, 40000}, "mario", true, audit::EventId::LogonRecordedLate,
       "Accesso dell'utente \"mario\" delle " + marioAt + " registrato in ritardo nell'archivio utenti."},
      {"the wait stops growing at a minute", 8, [] {}, LateRecord::Recorded,
       {5000, 10000, 20000, 40000, 60000, 60000, 60000, 60000}, "mario", true, audit::EventId::LogonRecordedLate,
       "Accesso dell'utente \"mario\" delle " + marioAt + " registrato in ritardo nell'archivio utenti."},
      {"another user logged on since: the date only", 1,
       [this] {
         clock_.AdvanceSeconds(60);
         screen_ = test::FakeLockScreen();
         screen_.Answer("Luigi", "Luigi-pass1");
         EXPECT_EQ(Run(), LogonEnd::Unlocked);
       },
       LateRecord::Recorded, {5000}, "Luigi", true, audit::EventId::LogonRecordedLate,
       "Accesso dell'utente \"mario\" delle " + marioAt + " registrato in ritardo nell'archivio utenti."},
      {"mario logged on again since", 1,
       [this] {
         clock_.AdvanceSeconds(60);
         screen_ = test::FakeLockScreen();
         screen_.Answer("mario", "mario-pass1");
         EXPECT_EQ(Run(), LogonEnd::Unlocked);
       },
       LateRecord::NotNeeded, {5000}, "mario", false, audit::EventId::LateLogonDropped,
       "Accesso dell'utente \"mario\" delle " + marioAt + " mai registrato nell'archivio utenti: l'archivio \xE8 "
       "cambiato nel frattempo (un accesso successivo, o l'utente modificato)."},
      {"mario suspended since", 1,
       [this] {
         const std::unique_ptr<CUsers> users = Loaded();
         users->Index(users->FindUser("mario", false));
         users->Stato(CStatusUser::Sospeso());
         ASSERT_EQ(users->SaveData(), 0);
       },
       LateRecord::NotNeeded, {5000}, "Luigi", false, audit::EventId::LateLogonDropped,
       "Accesso dell'utente \"mario\" delle " + marioAt + " mai registrato nell'archivio utenti: l'archivio \xE8 "
       "cambiato nel frattempo (un accesso successivo, o l'utente modificato)."},
      {"the disk stays full beyond the bound", 100, [] {}, LateRecord::GaveUp,
       {5000, 10000, 20000, 40000, 60000, 60000, 60000, 60000, 60000}, "Luigi", false,
       audit::EventId::LateLogonDropped,
       "Accesso dell'utente \"mario\" delle " + marioAt + " mai registrato nell'archivio utenti: l'archivio non "
       "l'ha accettato in 6 minuti di tentativi."},
  };
  const std::string original = test::ReadFileBytes(storePath_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes(storePath_, original);
    clock_.Set(MakeDate(2024, 3, 15, 10, 30, 0));
    const FullDiskStore store(Way(), c.failingSaves);
    test::AuditRecorder audit;
    screen_ = test::FakeLockScreen();
    screen_.Answer("mario", "mario-pass1");
    std::optional<UnrecordedLogon> unrecorded;
    ASSERT_EQ(Run(store, unrecorded), LogonEnd::Unlocked);
    ASSERT_TRUE(unrecorded.has_value());
    EXPECT_EQ(audit.Texts(audit::EventId::LogonNotRecorded),
              (std::vector<std::string>{"Accesso consentito all'utente \"mario\" senza registrarlo nell'archivio "
                                        "utenti (errore 61: Disco pieno): la data dell'ultimo accesso resta quella di "
                                        "prima."}));
    EXPECT_EQ(test::ReadFileBytes(storePath_), original);
    c.meanwhile();

    LateRecordRules rules;
    rules.store = &store;
    rules.giveUpAfterMs = 6 * 60 * 1000;
    std::vector<int32_t> waits;
    rules.pause = [&](int32_t ms) {
      waits.push_back(ms);
      clock_.AdvanceSeconds(ms / 1000.0);
      // Nobody holds the store while the next attempt is awaited.
      platform::File alone;
      EXPECT_EQ(platform::OpenFile(storePath_, platform::Access::ReadWrite, platform::Share::None,
                                   platform::Disposition::OpenExisting, alone),
                0);
    };
    EXPECT_EQ(RecordLogonLater(*unrecorded, rules), c.expected);
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(audit.Texts(c.event), (std::vector<std::string>{c.eventText}));

    const std::unique_ptr<CUsers> after = Loaded();
    EXPECT_EQ(after->ActiveUsr(), c.activeUser);
    after->Index(after->FindUser("mario", false));
    EXPECT_EQ(after->LastLogin() == LogonStamp(MakeDate(2024, 3, 15, 10, 30, 0)), c.marioHasTheLogon);
  }
}

TEST_F(LogonProgramTest, AMissingStoreLetsNobodyIn) {
  ASSERT_EQ(std::remove(storePath_.c_str()), 0);
  screen_.Answer("mario", "mario-pass1");
  EXPECT_EQ(Run(), LogonEnd::ScreenGone);
  EXPECT_EQ(screen_.Messages()[1], text::StoreUnreadable(53));
  EXPECT_NE(screen_.Messages()[1].find("errore 53"), std::string::npos);
}

TEST_F(LogonProgramTest, AStoreOfAnOlderProgramLetsItsUsersInAndThenHoldsHashes) {
  // Written as older programs write it: passwords as given, in the account and the history.
  const std::string date = FormatGeneralDate(clock_.Now());
  const test::StoreCrafter crafter;
  const std::string accounts = test::AccountLine("mario", "Vecchia 1", "2\x01" "0\x01" "90\x01" "180", date, date);
  test::WriteFileBytes(storePath_,
                       crafter.Store(1, accounts, 1, "mario\x01" "Vecchia 0\x01" + date + "\r", "mario"));
  screen_.Answer("mario", "Vecchia 1");
  ASSERT_EQ(Run(), LogonEnd::Unlocked);

  const std::string stored = test::ReadFileBytes(storePath_);
  const std::unique_ptr<CUsers> after = Loaded();
  after->Index(1);
  EXPECT_TRUE(IsPasswordHashText(after->Pass()));
  EXPECT_TRUE(after->CheckPass("Vecchia 1"));
  EXPECT_EQ(after->UdtToString().find("Vecchia"), std::string::npos);
  EXPECT_EQ(after->UdtToString2().find("Vecchia"), std::string::npos);
  EXPECT_NE(after->FindOld("mario", "Vecchia 0"), 0);
}

TEST_F(LogonProgramTest, TheLastActiveAdministratorIdleBeyondDayStopLogsOnAndStaysActive) {
  {
    const std::unique_ptr<CUsers> users = Loaded();
    users->Index(users->FindUser("Luigi", false));
    users->DayStop(30);  // unused for 400 days
    ASSERT_EQ(users->SaveData(), 0);
  }
  screen_.Answer("Luigi", "Luigi-pass1");
  test::AuditRecorder audit;
  ASSERT_EQ(Run(), LogonEnd::Unlocked);
  EXPECT_EQ(audit.Texts(audit::EventId::LastAdministratorKept),
            (std::vector<std::string>{
                "Utente \"Luigi\" inattivo oltre il limite ma non sospeso: \xE8 l'ultimo amministratore attivo."}));
  EXPECT_TRUE(audit.Texts(audit::EventId::SuspendedForInactivity).empty());
  const std::unique_ptr<CUsers> after = Loaded();
  after->Index(after->FindUser("Luigi", false));
  EXPECT_EQ(after->Stato(), CStatusUser::Attivo());
  EXPECT_EQ(after->LastLogin(), LogonStamp(clock_.Now()));
  EXPECT_EQ(events_, (std::vector<std::string>{
                         "Luigi: Ultimo amministratore attivo, inattivo oltre il limite: non sospeso, accesso consentito."}));
}

TEST_F(LogonProgramTest, ADamagedHistoryLetsNobodyInAndTheStoreStaysAsItWas) {
  const std::string date = FormatGeneralDate(clock_.Now());
  const test::StoreCrafter crafter;
  const std::string accounts = test::AccountLine("mario", "mario-pass1", "2\x01" "0\x01" "0\x01" "0", date, date);
  const std::string bytes = test::StoreCrafter::Layout(1, crafter.Stored(accounts), 1, "41424344", crafter.Stored(""));
  test::WriteFileBytes(storePath_, bytes);
  screen_.Answer("mario", "mario-pass1");
  EXPECT_EQ(Run(), LogonEnd::ScreenGone);
  EXPECT_EQ(screen_.Messages()[1], text::StoreUnreadable(13));
  EXPECT_EQ(test::ReadFileBytes(storePath_), bytes);
}

}  // namespace
}  // namespace vlm::logon
