// An administration session as a person has it: the built program at a real terminal
// (a tmux pane), typed at key by key, its screen read back. One authentication, five
// commands, the guards refusing with their messages and exit codes, and "esci".
#include <gtest/gtest.h>

// tmux drives a Unix terminal: this native test drives both builds' programs, the Windows
// one at Wine's console, so the Windows build of the tests has nothing of it.
#ifndef _WIN32
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "admin/adm_program_fixture.h"

namespace vlm {
namespace {

using test::kAdmin;
using test::kAdminPass;
using test::Quoted;
using test::Shown;

bool HaveTmux() { return std::system("command -v tmux > /dev/null 2>&1") == 0; }

// A tmux server of the test's own (its own socket), with one pane running `command`.
class TmuxPane {
 public:
  TmuxPane(const std::string& socket, const std::string& command) : socket_(socket) {
    started_ = Tmux("new-session -d -s adm -x 250 -y 100 " + Quoted(command)) == 0;
  }
  ~TmuxPane() { (void)Tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  [[nodiscard]] bool Started() const { return started_; }
  // Types `text` and Enter.
  void Type(const std::string& text) {
    (void)Tmux("send-keys -t adm -l " + Quoted(text));
    (void)Tmux("send-keys -t adm Enter");
  }
  // The whole screen and its history, wrapped lines joined.
  [[nodiscard]] std::string Screen() const {
    const std::string file = socket_ + ".screen";
    (void)Tmux("capture-pane -p -J -S - -t adm > " + Quoted(file));
    return test::PathExists(file) ? test::ReadFileBytes(file) : std::string();
  }
  // Waits until the screen shows `text` `times` times (a screen keeps no blanks at the end
  // of a line, so a prompt is looked for without its own).
  bool Shows(const std::string& text, size_t times = 1) const {
    return test::Eventually([&] { return Count(Screen(), text) >= times; }, 60000);
  }
  static size_t Count(const std::string& screen, const std::string& text) {
    size_t found = 0;
    for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + text.size())) ++found;
    return found;
  }

 private:
  int Tmux(const std::string& arguments) const {
    return std::system(("tmux -u -S " + Quoted(socket_) + " " + arguments + " 2>/dev/null").c_str());
  }
  std::string socket_;
  bool started_ = false;
};

// How one build's program is started: the command without arguments, and the options that
// every run of the test gives it.
struct Leg {
  std::string program;
  std::string options;
};

// A run of the program with `input` on standard input, as a script makes it: the exit code.
int OneShot(const test::TempDir& dir, const Leg& leg, const std::string& args, const std::string& input,
            std::string* output = nullptr) {
  const std::string in = dir / "oneshot-in.txt";
  const std::string out = dir / "oneshot-out.txt";
  test::WriteFileBytes(in, input);
  const int status =
      std::system((leg.program + " " + args + " " + leg.options + " < " + Quoted(in) + " > " + Quoted(out) + " 2>&1").c_str());
  if (output != nullptr) *output = test::ReadFileBytes(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The session on a store holding mario and carla: five commands, the guards, esci.
void DriveSession(const test::TempDir& dir, const Leg& leg) {
  const std::string password = std::string(kAdminPass) + "\n";
  ASSERT_EQ(OneShot(dir, leg, "aggiungi mario --admin", password + password), 0);
  ASSERT_EQ(OneShot(dir, leg, "aggiungi carla --utente mario", password + "carla-pass-1\ncarla-pass-1\n"), 0);
  // The pane keeps showing the exit code once the program has ended.
  const std::string command = leg.program + " " + leg.options + "; echo \"[uscita $?]\"; read fine";
  TmuxPane pane(dir / "tmux", "sh -c " + Quoted(command));
  ASSERT_TRUE(pane.Started());

  ASSERT_TRUE(pane.Shows("Amministratore:")) << pane.Screen();
  pane.Type(kAdmin);
  ASSERT_TRUE(pane.Shows("Password di mario:")) << pane.Screen();
  pane.Type(kAdminPass);
  ASSERT_TRUE(pane.Shows("Amministratore mario autenticato. Comandi: aiuto; per finire: esci.\nVelmoranAdm>"))
      << pane.Screen();

  // Five commands; each prompt comes back when the command is done.
  size_t prompts = 1;
  const auto run = [&](const std::string& typed, const std::string& shown) {
    pane.Type(typed);
    EXPECT_TRUE(pane.Shows(Shown(shown))) << typed << "\n" << pane.Screen();
    EXPECT_TRUE(pane.Shows("VelmoranAdm>", ++prompts)) << typed << "\n" << pane.Screen();
  };
  pane.Type("aggiungi luigi");
  ASSERT_TRUE(pane.Shows("Nuova password di luigi:")) << pane.Screen();
  pane.Type("luigi-pass-1");
  ASSERT_TRUE(pane.Shows("Ripetere la nuova password:")) << pane.Screen();
  pane.Type("luigi-pass-1");
  ASSERT_TRUE(pane.Shows("Utente luigi aggiunto (Utente).\nVelmoranAdm>")) << pane.Screen();
  ++prompts;
  run("sospendi luigi", "Utente luigi sospeso.\n");
  run("riattiva luigi", "Utente luigi riattivato.\n");
  run("impostazioni Autolk 300", "Autolk = 300 (blocco dopo 300 secondi di inattivit\xE0).\n");
  run("elenco", "Nome   Privilegio      Stato   Validit\xE0 password  Inattivit\xE0  Ultimo accesso  Scadenza password");

  // The guards.
  run("elimina mario",
      "Un amministratore non pu\xF2 eliminare il proprio account: lo faccia un altro amministratore.\n"
      "(codice di uscita 4)\n");
  run("distruggi-archivio --conferma",
      "L'archivio utenti non si distrugge mentre il blocco per inattivit\xE0 \xE8 attivo (Autolk = 300): senza archivio "
      "nessuno potrebbe pi\xF9 sbloccare la postazione. Spegnerlo prima con: VelmoranAdm impostazioni Autolk 0\n"
      "(codice di uscita 4)\n");
  run("svuota-storico",
      "Manca il nome dell'utente (oppure --tutti --conferma per lo storico di tutti gli utenti).\n(codice di uscita 1)\n");
  run("log pulisci --giorni 0", "Rimuovere i log di meno di 7 giorni fa (qui 0) richiede --conferma.\n(codice di uscita 1)\n");
  run("aggiungi Luigi",
      "Esiste gi\xE0 l'utente luigi: i nomi che differiscono solo per maiuscole e minuscole non sono ammessi.\n"
      "(codice di uscita 4)\n");
  run("aggiungi \xC5\x81ukasz",  // a Polish letter that Windows-1252 lacks, typed as UTF-8
      "Il nome dell'utente contiene caratteri che non esistono in Windows-1252: si possono usare lettere latine "
      "(anche accentate), cifre, spazi e segni comuni.\n(codice di uscita 4)\n");
  run("elimina carla", "Utente carla eliminato.\n");
  run("riattiva carla",
      "L'utente carla \xE8 eliminato: ricrearlo con VelmoranAdm aggiungi carla, oppure toglierlo dall'archivio con "
      "VelmoranAdm purga carla.\n(codice di uscita 4)\n");
  run("purga carla", "Utente eliminato carla tolto dall'archivio, con il suo storico delle password.\n");

  pane.Type("esci");
  ASSERT_TRUE(pane.Shows("VelmoranAdm> esci\nSessione chiusa.\n[uscita 0]")) << pane.Screen();
  const std::string screen = pane.Screen();
  EXPECT_EQ(TmuxPane::Count(screen, "Password di mario"), 1U) << "one authentication";
  EXPECT_EQ(screen.find(kAdminPass), std::string::npos) << "the password is not echoed";
  EXPECT_EQ(screen.find("luigi-pass-1"), std::string::npos);

  // The session's work is in the store, as the program itself lists it.
  std::string listed;
  ASSERT_EQ(OneShot(dir, leg, "elenco --tsv --utente mario", password, &listed), 0) << listed;
  EXPECT_NE(listed.find("\nluigi\tUtente\tAttivo\t"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("carla"), std::string::npos) << listed;
  std::string autolk;
  EXPECT_EQ(OneShot(dir, leg, "impostazioni Autolk", "", &autolk), 0);
  EXPECT_EQ(test::WithoutCarriageReturns(autolk), "300\n");
}

class AdmTerminalSessionTest : public test::AdmProgramTest {
 protected:
  void SetUp() override {
    test::AdmProgramTest::SetUp();
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/deps installs it)";
  }
};

TEST_F(AdmTerminalSessionTest, NativeBuildOneAuthenticationFiveCommandsTheGuardsAndEsci) {
  std::string program = "env LANG=C.UTF-8";
  for (const char* name : {"VELMORAN_SYSTEM_DIR", "VELMORAN_WINDOWS_DIR", "VELMORAN_REGISTRY_DIR", "XDG_CONFIG_HOME",
                           "VLM_SYSLOG_SOCKET"}) {
    if (const char* value = std::getenv(name)) program += " " + std::string(name) + "=" + Quoted(value);
  }
  DriveSession(dir_, {program + " " + Quoted(test::AdmProgramPath()),
                      "--archivio " + Quoted(Store()) + " --cartella-log " + Quoted(LogFolder())});
}

// The Windows build of the same tree (the win64 preset's folder beside this build's) at
// Wine's console in a tmux pane, on the system store and registry of the project's prefix.
TEST_F(AdmTerminalSessionTest, WindowsBuildAtWinesConsole) {
  const std::string native = test::AdmProgramPath();  // <source>/build/linux/bin/VelmoranAdm
  const std::string build = native.substr(0, native.rfind("/bin/"));
  const std::string builds = build.substr(0, build.rfind('/'));
  const std::string source = builds.substr(0, builds.rfind('/'));
  const std::string windows = builds + "/win64/bin/VelmoranAdm.exe";
  if (!test::PathExists(windows)) {
    GTEST_SKIP() << "no Windows build beside this one (" << windows
                 << "): cmake --build --preset win64 --target VelmoranAdm makes it";
  }
  if (std::system("command -v wine > /dev/null 2>&1") != 0) GTEST_SKIP() << "Wine is not installed";
  std::string program = "env LANG=C.UTF-8 WINEDEBUG=-all";
  if (const char* prefix = std::getenv("VLM_WINEPREFIX")) program += " VLM_WINEPREFIX=" + Quoted(prefix);
  const Leg leg{program + " " + Quoted(source + "/scripts/wine-run") + " " + Quoted(windows), ""};
  // The prefix's system store is the session's: one left by an earlier run goes first.
  const std::string password = std::string(kAdminPass) + "\n";
  (void)OneShot(dir_, leg, "impostazioni Autolk 0 --utente mario", password);
  (void)OneShot(dir_, leg, "distruggi-archivio --conferma --utente mario", password);
  DriveSession(dir_, leg);
  EXPECT_EQ(OneShot(dir_, leg, "impostazioni Autolk 0 --utente mario", password), 0);
  EXPECT_EQ(OneShot(dir_, leg, "distruggi-archivio --conferma --utente mario", password), 0);
}

}  // namespace
}  // namespace vlm
#endif
