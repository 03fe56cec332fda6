// The logon program itself: on the terminal without a display, on the X server's lock
// window typed into with xdotool, on the Windows lock window filled through its
// controls, and started by the real checker when the session is idle.
#ifdef _WIN32
#include <windows.h>
#undef DeleteFile  // the platform's own, not the Windows macro
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "admin/adm_process.h"
#include "checker/installed_product.h"
#include "common/datetime.h"
#include "logon/logon_program.h"
#include "platform/process.h"
#include "platform/lock_screen.h"
#include "support/syslog_socket.h"
#include "support/wine.h"
#include "users/last_login.h"

namespace vlm {
namespace {

using test::Eventually;
using test::kExe;
using test::Text;

// The product with the built logon program; the account "mario" has "Password1", old
// enough to be replaced at the first logon, as every new account's.
class LogonProgram : public test::InstalledProduct {
 protected:
  LogonProgram() : InstalledProduct(Text(test::BuiltProgramFolder() / (std::string("Velmoran") + kExe))) {}

  [[nodiscard]] std::string Logon() const { return Text(install_ / (std::string("Velmoran") + kExe)); }

  std::unique_ptr<CUsers> Loaded() {
    auto users = std::make_unique<CUsers>(StoreSetup());
    EXPECT_EQ(users->GetData(), 0);
    return users;
  }

  // The store after `name` logged on with the new password `password` after `before`.
  void ExpectLoggedOn(Date before, const std::string& password, const std::string& name = "mario") {
    const std::unique_ptr<CUsers> users = Loaded();
    ASSERT_EQ(users->ActiveUsr(), name);
    users->Index(users->FindUser(name, false));
    EXPECT_TRUE(users->CheckPass(password));
    EXPECT_GE(users->LastLogin(), before);
    EXPECT_GE(users->LastPass(), before);
    EXPECT_NE(users->FindOld(name, "Password1"), 0);
  }

  bool Ended(platform::unique_process& process, uint32_t& exitCode) {
    return platform::WaitProcess(process, 30000, exitCode);
  }
};

#ifndef _WIN32
// Runs `command` through the shell; its exit code.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LogonProgram, WithoutADisplayTheTerminalAsksAndTheRulesApply) {
  const Date before = AddDays(DefaultClock().Now(), 0) - 1.0 / 86400;
  // A wrong password; then the name kept from before (an empty line) with the right one;
  // then a new password typed twice.
  const std::string input = test::Quoted(dir_ / "in.txt");
  test::WriteFileBytes(dir_ / "in.txt", "mario\nsbagliata\n\nPassword1\nnuovapass1\nnuovapass1\n");
  const std::string err = dir_ / "err.txt";
  EXPECT_EQ(Shell("env -u DISPLAY " + test::Quoted(Logon()) + " < " + input + " 2> " + test::Quoted(err)), 0);
  const std::string said = test::ReadFileBytes(err);
  EXPECT_NE(said.find("Nome utente o password errati."), std::string::npos) << said;
  EXPECT_NE(said.find("La password di mario"), std::string::npos) << said;
  for (const char* secret : {"sbagliata", "Password1", "nuovapass1"}) EXPECT_EQ(said.find(secret), std::string::npos);
  ExpectLoggedOn(before, "nuovapass1");
  EXPECT_EQ(channel_.Item(), channel::kLockPlease) << "with no checker the store was claimed and given back";

  // Input that ends leaves the store as it is.
  const std::string stored = test::ReadFileBytes(storePath_);
  test::WriteFileBytes(dir_ / "in.txt", "mario\n");
  EXPECT_EQ(Shell("env -u DISPLAY " + test::Quoted(Logon()) + " < " + input + " 2>/dev/null"), 1);
  EXPECT_EQ(test::ReadFileBytes(storePath_), stored);
}

// A logon program that died while it held the store left its claim; the next one goes
// ahead. The trail of the cycle, and of an administration command after it, comes back
// from the test's syslog socket without any password, even one typed as a name.
TEST_F(LogonProgram, OverADeadLogonsClaimTheLogonGoesAheadAndTheTrailKeepsNoPassword) {
  test::SyslogSocket syslog(dir_);
  ASSERT_TRUE(syslog.Bound());
  channel_.SetItem("Velmoran");
  const Date before = DefaultClock().Now() - 1.0 / 86400;
  const std::string input = test::Quoted(dir_ / "in.txt");
  test::WriteFileBytes(dir_ / "in.txt", "Password1\nsbagliata\nmario\nsbagliata\n\nPassword1\nnuovapass1\nnuovapass1\n");
  EXPECT_EQ(Shell("env -u DISPLAY " + test::Quoted(Logon()) + " < " + input + " 2>/dev/null"), 0);
  ExpectLoggedOn(before, "nuovapass1");

  const test::AdmRun listed = test::RunAdm(dir_, {"elenco", "--utente", "mario"}, "nuovapass1\n");
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  ASSERT_TRUE(Eventually([&] { return syslog.Has("Amministrazione"); }));

  const std::vector<std::string> expected = {
      "<86>",  // authpriv.info: the lock
      "Velmoran: Postazione bloccata: schermata di accesso mostrata.",
      "Velmoran: Archivio utenti preso nonostante il canale (\"Velmoran\"): il programma che lo teneva non "
      "\xC3\xA8 pi\xC3\xB9 in esecuzione.",
      "Velmoran: Accesso rifiutato: nome utente sconosciuto.",
      "Velmoran: Accesso rifiutato all'utente \"mario\".",
      "Velmoran: Password scaduta per l'utente \"mario\": chiesta una nuova password.",
      "Velmoran: Password cambiata dall'utente \"mario\".",
      "Velmoran: Accesso consentito all'utente \"mario\".",
      "VelmoranAdm: Amministrazione: comando \"elenco\" di \"mario\": riuscito.",
  };
  std::string all;
  for (const std::string& message : syslog.Received()) all += message + "\n";
  for (const std::string& part : expected) EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
  for (const char* secret : {"sbagliata", "Password1", "nuovapass1"}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << secret << "\n" << all;
  }
  EXPECT_EQ(channel_.Item(), channel::kLockPlease) << "the claim was taken and given back";
}

// The store's folder is a small file system with no space left: the right password
// still unlocks, the event log says that the logon could not be recorded, the next lock
// may start at once, and the logon is written once space returns.
TEST_F(LogonProgram, OnAFullDiskTheRightPasswordStillUnlocksAndTheLogonIsWrittenLater) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  {
    const std::unique_ptr<CUsers> users = Loaded();
    users->Index(users->FindUser("mario", false));
    users->LastPass(DefaultClock().Now());  // not to be replaced first
    ASSERT_EQ(users->SaveData(), 0);
  }
  const std::string store = test::ReadFileBytes(storePath_);
  const std::string folder = dir_ / "system32";
  const std::string mount = "mount -t tmpfs -o size=128k tmpfs " + test::Quoted(folder);
  if (Shell(mount + " 2>/dev/null") != 0) GTEST_SKIP() << "this machine does not let tests mount a file system";
  struct Unmount {
    std::string folder;
    ~Unmount() { (void)Shell("umount -l " + test::Quoted(folder)); }
  } unmount{folder};
  test::WriteFileBytes(storePath_, store);
  (void)Shell("dd if=/dev/zero of=" + test::Quoted(folder + "/pieno") + " bs=4k 2>/dev/null");
  ASSERT_NE(Shell("echo x > " + test::Quoted(folder + "/ancora") + " 2>/dev/null"), 0) << "the disk is not full";

  test::SyslogSocket syslog(dir_);
  ASSERT_TRUE(syslog.Bound());
  const Date before = DefaultClock().Now() - 1.0 / 86400;
  test::WriteFileBytes(dir_ / "in.txt", "mario\nPassword1\n");
  // In the background: once it has unlocked, the program stays on to write the logon.
  const std::string pid = dir_ / "pid";
  const std::string rc = dir_ / "rc";
  test::WriteFileBytes(dir_ / "run.sh", "env -u DISPLAY " + test::Quoted(Logon()) + " < " +
                                            test::Quoted(dir_ / "in.txt") + " 2>/dev/null &\necho $! > " +
                                            test::Quoted(pid) + "\nwait $!\necho $? > " + test::Quoted(rc) + "\n");
  ASSERT_EQ(Shell("sh " + test::Quoted(dir_ / "run.sh") + " >/dev/null 2>&1 &"), 0);
  struct EndLogon {
    std::string pid, rc;
    ~EndLogon() {
      if (!test::PathExists(rc)) (void)Shell("kill $(cat " + test::Quoted(pid) + ") 2>/dev/null");
    }
  } endLogon{pid, rc};

  EXPECT_TRUE(Eventually([&] {
    return syslog.Has("Velmoran: Accesso consentito all'utente \"mario\" senza registrarlo nell'archivio utenti "
                      "(errore 61: Disco pieno): la data dell'ultimo accesso resta quella di prima.") &&
           syslog.Has("Velmoran: Accesso consentito all'utente \"mario\".");
  }));
  EXPECT_TRUE(Eventually([] { return !platform::InstanceRunning(logon::kLogonInstance); }))
      << "the next lock can start";
  EXPECT_EQ(test::ReadFileBytes(storePath_), store);
  EXPECT_FALSE(test::PathExists(rc)) << "the program waits for space to write the logon";

  ASSERT_EQ(Shell("rm " + test::Quoted(folder + "/pieno")), 0);
  // The first attempt after the unlock comes within seconds, the later ones every minute.
  const auto written = [&] {
    CUsers users(StoreSetup());
    if (users.GetData() != 0 || users.ActiveUsr() != "mario") return false;
    users.Index(users.FindUser("mario", false));
    return MarkOf(users.LastLogin()) == LoginMark::Logon && users.LastLogin() >= before;
  };
  ASSERT_TRUE(Eventually(written, 90000))
      << "the logon is written once space returns\n" << ::testing::PrintToString(syslog.Received());
  const std::unique_ptr<CUsers> users = Loaded();
  users->Index(users->FindUser("mario", false));
  EXPECT_TRUE(Eventually([&] {
    return syslog.Has("Velmoran: Accesso dell'utente \"mario\" delle " + FormatTime(users->LastLogin()) +
                      " registrato in ritardo nell'archivio utenti.");
  }));
  ASSERT_TRUE(Eventually([&] { return test::PathExists(rc) && test::ReadFileBytes(rc) == "0\n"; }))
      << "the program ends once the logon is written";
}

bool Xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

bool LockWindowShown() {
  return Xdotool(std::string("search --classname '^") + platform::kLockWindowClass + "$'");
}

// Types a form as a person does: a field, Return, the other field, Return. A first field
// that is already filled in (the name of the attempt before) gets only the second.
bool TypeForm(const std::string& first, const std::string& second) {
  return (first.empty() || (Xdotool("type --delay 20 '" + first + "'") && Xdotool("key Return"))) &&
         Xdotool("type --delay 20 '" + second + "'") && Xdotool("key Return");
}

bool XdotoolReady() { return std::getenv("DISPLAY") != nullptr && test::Installed("xdotool"); }

TEST_F(LogonProgram, OnTheDisplayTheLockWindowTakesTheTypedLogon) {
  if (!XdotoolReady()) GTEST_SKIP() << "needs an X display and xdotool";
  // The trail says when a form is being asked: keys typed while an attempt is checked are
  // not the next form's.
  test::SyslogSocket syslog(dir_);
  ASSERT_TRUE(syslog.Bound());
  const Date before = DefaultClock().Now() - 1.0 / 86400;
  platform::unique_process logon;
  const test::EndsWithTest endLogon{logon};
  ASSERT_EQ(platform::StartHidden(Logon(), {}, logon), 0);
  ASSERT_TRUE(Eventually(LockWindowShown));
  ASSERT_TRUE(Eventually([&] { return syslog.Has("Postazione bloccata: schermata di accesso mostrata."); }));

  // A second start ends at once, silently.
  platform::unique_process second;
  ASSERT_EQ(platform::StartHidden(Logon(), {}, second), 0);
  uint32_t exitCode = 1;
  ASSERT_TRUE(Ended(second, exitCode));
  EXPECT_EQ(exitCode, 0u);

  const std::string stored = test::ReadFileBytes(storePath_);
  ASSERT_TRUE(TypeForm("mario", "sbagliata"));
  ASSERT_TRUE(Eventually([&] { return syslog.Has("Accesso rifiutato all'utente \"mario\"."); }));
  EXPECT_EQ(test::ReadFileBytes(storePath_), stored);
  ASSERT_TRUE(TypeForm("", "Password1"));
  ASSERT_TRUE(Eventually([&] { return syslog.Has("Password scaduta per l'utente \"mario\""); }));
  ASSERT_TRUE(TypeForm("nuovapass1", "nuovapass1"));
  ASSERT_TRUE(Ended(logon, exitCode));
  EXPECT_EQ(exitCode, 0u);
  ExpectLoggedOn(before, "nuovapass1");
}
#endif

#ifdef _WIN32
HWND LockWindow() { return FindWindowA(platform::kLockWindowClass, nullptr); }

std::string TextOf(HWND window) {
  char text[512] = {};
  const int count = GetWindowTextA(window, text, sizeof text);
  return std::string(text, count > 0 ? static_cast<std::size_t>(count) : 0);
}

// Fills the form's fields and presses its button, as the lock window's controls allow.
void Submit(HWND lock, const std::string& first, const std::string& second) {
  SendMessageA(GetDlgItem(lock, platform::kLockFirstFieldId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(first.c_str()));
  SendMessageA(GetDlgItem(lock, platform::kLockSecondFieldId), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(second.c_str()));
  SendMessageA(GetDlgItem(lock, platform::kLockButtonId), BM_CLICK, 0, 0);
}

bool MessageSays(HWND lock, const std::string& part) {
  return TextOf(GetDlgItem(lock, platform::kLockMessageId)).find(part) != std::string::npos;
}

// A logon program that died while it held the store left its claim; the next one goes ahead.
TEST_F(LogonProgram, OverADeadLogonsClaimTheLockWindowLogonGoesAhead) {
  channel_.SetItem("Velmoran");
  const Date before = DefaultClock().Now() - 1.0 / 86400;
  platform::unique_process logon;
  const test::EndsWithTest endLogon{logon};
  std::intptr_t shellResult = 0;
  ASSERT_EQ(platform::ShellOpenProcess(0, "open", Logon(), shellResult, logon), 0);
  ASSERT_TRUE(Eventually([] { return LockWindow() != nullptr; }));
  const HWND lock = LockWindow();
  // The window comes before its form: fields filled earlier would be cleared.
  ASSERT_TRUE(Eventually([&] { return MessageSays(lock, "Postazione bloccata"); }));
  Submit(lock, "mario", "Password1");
  ASSERT_TRUE(Eventually([&] { return MessageSays(lock, "scaduta"); }))
      << TextOf(GetDlgItem(lock, platform::kLockMessageId));
  Submit(lock, "nuovapass1", "nuovapass1");
  uint32_t exitCode = 1;
  ASSERT_TRUE(Ended(logon, exitCode));
  EXPECT_EQ(exitCode, 0u);
  ExpectLoggedOn(before, "nuovapass1");
  EXPECT_EQ(channel_.Item(), channel::kLockPlease) << "the claim was taken and given back";
}
#endif

// The whole road: the checker, idle for Autolk seconds, starts the logon program; the
// right password unlocks; the store has the logon, the checker holds it again, and the
// next window of the activity log carries the user's name.
TEST_F(LogonProgram, TheIdleCheckerLocksAndTheRightPasswordUnlocks) {
#ifndef _WIN32
  if (!XdotoolReady() || !test::Installed("xmessage")) GTEST_SKIP() << "needs an X display, xdotool and xmessage";
  test::SyslogSocket syslog(dir_);
  ASSERT_TRUE(syslog.Bound());
#endif
  // A name of this run's own: on Windows the activity log is the system's, shared by every run.
  const std::string unique = test::UniqueName("u");
  const std::string name = "u" + unique.substr(unique.size() - 8);
  ASSERT_EQ(users_->AddUser(name, "Password1", 2, CStatusUser::Attivo(), 90, 0), 0);
  ASSERT_EQ(users_->SaveData(), 0);
  const std::string prefix = "[" + name + "] ";

  const Date before = DefaultClock().Now() - 1.0 / 86400;
  ASSERT_EQ(MOpt::SaveSetting(MOpt::kAutolk, "2"), 0);
  ASSERT_EQ(MOpt::SaveSetting(MOpt::kWriteLog, "1"), 0);
  StartChecker();
  ASSERT_TRUE(Eventually([&] { return ChannelReads(channel::kGLockCk); }));

#ifdef _WIN32
  ASSERT_TRUE(Eventually([] { return LockWindow() != nullptr; }, 30000)) << "the idle lock starts the logon program";
  // Nothing more to lock once this one is up (the filled fields are no input the checker sees).
  ASSERT_EQ(MOpt::SaveSetting(MOpt::kAutolk, "0"), 0);
  const HWND lock = LockWindow();
  // The window comes before its form: fields filled earlier would be cleared.
  ASSERT_TRUE(Eventually([&] { return MessageSays(lock, "Postazione bloccata"); }));
  Submit(lock, name, "Password1");
  ASSERT_TRUE(Eventually([&] { return MessageSays(lock, "scaduta"); }))
      << TextOf(GetDlgItem(lock, platform::kLockMessageId));
  Submit(lock, "nuovapass1", "nuovapass1");
  ASSERT_TRUE(Eventually([] { return LockWindow() == nullptr; }));
#else
  ASSERT_TRUE(Eventually(LockWindowShown, 30000)) << "the idle lock starts the logon program";
  ASSERT_EQ(MOpt::SaveSetting(MOpt::kAutolk, "0"), 0);
  ASSERT_TRUE(Eventually([&] { return syslog.Has("Postazione bloccata: schermata di accesso mostrata."); }));
  ASSERT_TRUE(TypeForm(name, "Password1"));
  ASSERT_TRUE(Eventually([&] { return syslog.Has("Password scaduta per l'utente \"" + name + "\""); }));
  ASSERT_TRUE(TypeForm("nuovapass1", "nuovapass1"));
  ASSERT_TRUE(Eventually([] { return !LockWindowShown(); }));
#endif
  ASSERT_TRUE(Eventually([&] { return Loaded()->ActiveUsr() == name; })) << "the logon is in the store";
  ExpectLoggedOn(before, "nuovapass1", name);
  ASSERT_TRUE(Eventually([&] { return ChannelReads(channel::kGLockCk) && StoreRefusesWriting(); }))
      << channel_.Item() << ": the checker holds the store again";

  // A window opened now is logged under the user's name.
#ifdef _WIN32
  if (test::RunsOnWine()) {
    GTEST_SKIP() << "under Wine no window notification of another program reaches the checker's event hook";
  }
#endif
  platform::unique_process window;
  const test::EndsWithTest endWindow{window};
#ifdef _WIN32
  // Shown as the shell shows a program (a hidden start would open no window to log).
  std::intptr_t shellResult = 0;
  ASSERT_EQ(platform::ShellOpenProcess(0, "open", "notepad.exe", shellResult, window), 0);
  const auto logged = [&] {
    for (const std::string& line : test::ActivityLines(dir_)) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(Eventually(logged)) << ::testing::PrintToString(test::ActivityLines(dir_));
#else
  platform::unique_process windowManager;
  const test::EndsWithTest endWindowManager{windowManager};
  test::EnsureWindowManager(windowManager);
  const std::string title = test::UniqueName("Dopo");
  ASSERT_EQ(platform::StartHidden("/usr/bin/xmessage", {"-title", title, "ciao"}, window), 0);
  EXPECT_TRUE(Eventually([&] {
    for (const std::string& line : test::ActivityLines(dir_)) {
      if (line.rfind(prefix, 0) == 0 && line.find(title) != std::string::npos) return true;
    }
    return false;
  })) << ::testing::PrintToString(test::ActivityLines(dir_)) << "; the checker "
      << (CheckerEnded() ? "ended" : "runs") << ", the channel reads " << channel_.Item();
#endif
}

}  // namespace
}  // namespace vlm
