// An administration session as a person has it: the built program at a real terminal
// (a tmux pane), typed at key by key, its screen read back. One authentication, five
// commands, the guards refusing with their messages and exit codes, and "esci".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "admin/adm_program_fixture.h"
#include "checker/mopt.h"
#include "support/wine.h"

namespace vlm {
namespace {

using test::kAdmin;
using test::kAdminPass;
using test::Quoted;
using test::Shown;

#ifndef _WIN32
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
  // Waits until the screen shows `text` `times` times; the screen then.
  bool Shows(const std::string& text, size_t times = 1) const {
    return test::Eventually([&] { return Count(Screen(), text) >= times; }, 30000);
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
#endif

class AdmTerminalSessionTest : public test::AdmProgramTest {};

TEST_F(AdmTerminalSessionTest, OneAuthenticationFiveCommandsTheGuardsAndEsci) {
#ifdef _WIN32
  if (test::RunsOnWine()) {
    GTEST_SKIP() << "under Wine a Windows program cannot start tmux: the session at a terminal is driven from the "
                    "native build";
  }
  GTEST_SKIP() << "tmux drives a Unix terminal: the session at a terminal is driven from the native build";
#else
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/deps installs it)";
  CreateFirstAdministrator();
  AddUser("carla", "carla-pass-1");
  // The pane keeps showing the exit code once the program has ended.
  std::string command = "env LANG=C.UTF-8";
  for (const char* name : {"VELMORAN_SYSTEM_DIR", "VELMORAN_WINDOWS_DIR", "VELMORAN_REGISTRY_DIR", "XDG_CONFIG_HOME",
                           "VLM_SYSLOG_SOCKET"}) {
    if (const char* value = std::getenv(name)) command += " " + std::string(name) + "=" + Quoted(value);
  }
  command += " " + Quoted(test::AdmProgramPath()) + " --archivio " + Quoted(Store()) + " --cartella-log " +
             Quoted(LogFolder()) + "; echo \"[uscita $?]\"; read fine";
  TmuxPane pane(dir_ / "tmux", "sh -c " + Quoted(command));
  ASSERT_TRUE(pane.Started());

  ASSERT_TRUE(pane.Shows("Amministratore: ")) << pane.Screen();
  pane.Type(kAdmin);
  ASSERT_TRUE(pane.Shows("Password di mario: ")) << pane.Screen();
  pane.Type(kAdminPass);
  ASSERT_TRUE(pane.Shows("Amministratore mario autenticato. Comandi: aiuto; per finire: esci.\nVelmoranAdm> "))
      << pane.Screen();

  // Five commands; each prompt comes back when the command is done.
  size_t prompts = 1;
  const auto run = [&](const std::string& typed, const std::string& shown) {
    pane.Type(typed);
    EXPECT_TRUE(pane.Shows(Shown(shown))) << typed << "\n" << pane.Screen();
    EXPECT_TRUE(pane.Shows("VelmoranAdm> ", ++prompts)) << typed << "\n" << pane.Screen();
  };
  pane.Type("aggiungi luigi");
  ASSERT_TRUE(pane.Shows("Nuova password di luigi: ")) << pane.Screen();
  pane.Type("luigi-pass-1");
  ASSERT_TRUE(pane.Shows("Ripetere la nuova password: ")) << pane.Screen();
  pane.Type("luigi-pass-1");
  ASSERT_TRUE(pane.Shows("Utente luigi aggiunto (Utente).\nVelmoranAdm> ")) << pane.Screen();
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
  // The session's work is in the store.
  auto users = LoadStore();
  EXPECT_NE(users->FindUser("luigi", false), 0);
  EXPECT_EQ(users->FindUser("carla", true), 0);
  EXPECT_EQ(MOpt::Settings().Read(MOpt::kAutolk), "300");
  ASSERT_EQ(MOpt::Settings().Save(MOpt::kAutolk, "0"), 0);
#endif
}

}  // namespace
}  // namespace vlm
