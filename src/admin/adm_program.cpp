/*
 * Decides what one run of the administration program does: print the usage, open an interactive
 * session, or run one command. RunAdministration makes that choice, and every path goes through
 * RunGuarded, which turns any exception into an exit code and a message on standard error.
 * Dispatch parses the arguments and takes the first plain word as the command. It finds the
 * handler in a fixed table, and the handler returns the exit code. Errors raised with Fail keep
 * their own code, and other errors map to Exit::Failure.
 */
#include "admin/adm_program.h"

#include <exception>
#include <new>

#include "admin/adm_failure.h"
#include "admin/adm_session.h"
#include "admin/command_line.h"
#include "admin/commands.h"
#include "admin/store_session.h"
#include "common/app_error.h"

namespace vlm::adm {

namespace {
using Handler = Exit (*)(const Environment&, const CommandLine&);

// One row of the dispatch table: the word typed as the command and the function that runs it.
struct Command {
  const char* name;
  Handler handler;
};

// Names are compared whole and case-sensitively with the first plain word, so "Elenco" or an
// abbreviation is an unknown command; help is handled in Dispatch, not here.
const Command kCommands[] = {
    {"elenco", &ListAccounts},          {"aggiungi", &AddAccount},
    {"modifica", &EditAccount},         {"sospendi", &SuspendAccount},
    {"riattiva", &ReactivateAccount},   {"elimina", &DeleteAccount},
    {"purga", &PurgeAccount},
    {"password", &ChangePassword},      {"svuota-storico", &PurgeHistory},
    {"distruggi-archivio", &DestroyStore}, {"impostazioni", &CheckerSettings},
    {"avvio-automatico", &AutoStart},   {"log", &Logs},
    {"stato", &CheckerStatus},
};

// The whole line is parsed before the command is looked up, so a malformed option fails as a usage
// error even when the command is unknown.
Exit Dispatch(const std::vector<std::string>& args, const Environment& env) {
  const CommandLine line = ParseCommandLine(args);
  const std::string command = line.Word(0);
  // With no plain word, the usage text itself becomes the failure message, with exit code 1.
  if (command.empty()) Fail(Exit::Usage, UsageText());
  // "-h" reaches here only as a plain word, for example after "--", because RunAdministration
  // answers "-h" before that otherwise.
  if (command == "aiuto" || command == "-h") {
    env.terminal->Out(UsageText());
    return Exit::Ok;
  }
  for (const Command& c : kCommands) {
    if (command == c.name) return c.handler(env, line);
  }
  // Fail never returns, so the function needs no final return.
  Fail(Exit::Usage, "Comando sconosciuto: " + command + "\nPer l'elenco dei comandi: VelmoranAdm aiuto");
}
}  // namespace

// Printed for help, and also used as the failure message when no command is given; the exit codes
// listed at its end match the values of Exit.
std::string UsageText() {
  return "Uso: VelmoranAdm <comando> [argomenti] [opzioni]\n"
         "     VelmoranAdm [--utente <nome>]       sessione: senza comando, a un terminale, chiede una volta\n"
         "                                         l'amministratore e la password, poi prende i comandi\n"
         "                                         uno per riga fino a esci (o a 5 minuti senza comandi)\n"
         "\n"
         "Utenti (serve un amministratore attivo: --utente <nome>, la password viene chiesta):\n"
         "  elenco [--tsv]                        elenca gli utenti: ultimo accesso (mai se non ha mai\n"
         "                                        fatto l'accesso), scadenza della password\n"
         "  aggiungi <nome> [--admin | --privilegio amministratore|utente]\n"
         "           [--giorni-password N] [--giorni-inattivita N]\n"
         "                                        aggiunge un utente (chiede la sua password due volte);\n"
         "                                        senza archivio crea il primo amministratore (con --admin);\n"
         "                                        un utente eliminato con lo stesso nome viene ricreato\n"
         "  modifica <nome> [--privilegio ...] [--giorni-password N] [--giorni-inattivita N]\n"
         "  sospendi <nome> | riattiva <nome> | elimina <nome>\n"
         "                                        non il proprio account, n\xE9 l'ultimo amministratore attivo\n"
         "  purga <nome>                          toglie dall'archivio un utente eliminato\n"
         "  password <nome>                       cambia la password (rifiuta quelle gi\xE0 usate)\n"
         "  svuota-storico <nome>                 svuota lo storico delle password di un utente\n"
         "  svuota-storico --tutti --conferma     svuota lo storico di tutti gli utenti\n"
         "  distruggi-archivio --conferma         cancella l'archivio utenti (solo con Autolk 0)\n"
         "\n"
         "Controllo attivit\xE0:\n"
         "  impostazioni [--tsv]                  mostra Autolk, WriteLog, MaxDaysLog e PassHistory\n"
         "  impostazioni <nome> [valore]          mostra o scrive un'impostazione\n"
         "  avvio-automatico [mostra|attiva|rimuovi]\n"
         "  stato                                 dice se il controllo attivit\xE0 \xE8 in esecuzione, se tiene\n"
         "                                        l'archivio, se i suoi hook sono attivi, l'ultimo input, il canale\n"
         "\n"
         "Log giornalieri (solo amministratori):\n"
         "  log giorni [--tsv]                    i giorni che hanno un log\n"
         "  log copia <aaaa-mm-gg> <file> [--sovrascrivi]\n"
         "                                        scrive il log di un giorno in chiaro (un file che esiste\n"
         "                                        resta com'\xE8, se non si d\xE0 --sovrascrivi)\n"
         "  log pulisci [--giorni N] [--conferma] rimuove i log pi\xF9 vecchi di N giorni (di MaxDaysLog);\n"
         "                                        sotto i 7 giorni serve --conferma; gli altri file della\n"
         "                                        cartella restano e sono elencati\n"
         "\n"
         "Opzioni di tutti i comandi:\n"
         "  --utente <nome>        l'amministratore che autorizza il comando (non in una sessione)\n"
         "  --archivio <file>      un altro archivio utenti (predefinito: quello del sistema)\n"
         "  --cartella-log <dir>   un'altra cartella dei log (predefinita: Vlmhist nella cartella di sistema)\n"
         "  --attesa <secondi>     attesa massima dell'archivio dal controllo attivit\xE0 (5)\n"
         "  --forza                prende l'archivio anche se il canale lo dice in uso da un altro programma\n"
         "  --help, -h, aiuto      questo testo\n"
         "\n"
         "Le password si digitano senza eco; se l'input non \xE8 un terminale si leggono dall'input, una per riga.\n"
         "Una nuova password troppo corta o ripetuta male si chiede di nuovo (tre tentativi).\n"
         "Uscita: 0 riuscito, 1 uso errato, 2 accesso negato, 3 archivio occupato, 4 richiesta rifiutata,\n"
         "        5 errore di file o registro, 6 log copiato con righe non decifrabili.\n";
}

// Matches only the single word "aiuto"; "--help", "-h", or "aiuto" followed by anything else all
// give false.
bool IsHelpAlone(const std::vector<std::string>& args) { return args.size() == 1 && args[0] == "aiuto"; }

// AdmFailure prints only its own message and keeps its code. AppError prints its description, or
// the text for its number when the description is empty. Allocation and other standard errors give
// 5. The outer catch takes what the inner handlers let through, including non-standard exceptions
// and a throw while writing a message, and still returns 5.
int RunGuarded(const Environment& env, const std::function<Exit()>& work) noexcept {
  try {
    try {
      return static_cast<int>(work());
    } catch (const AdmFailure& failure) {
      env.terminal->Err(std::string(failure.what()) + "\n");
      return static_cast<int>(failure.Code());
    } catch (const AppError& e) {
      env.terminal->Err("Errore: " + (e.Description().empty() ? ErrorText(e.Number()) : e.Description()) + " (" +
                        std::to_string(e.Number()) + ")\n");
      return static_cast<int>(Exit::Failure);
    } catch (const std::bad_alloc&) {
      env.terminal->Err("Errore: memoria esaurita.\n");
      return static_cast<int>(Exit::Failure);
    } catch (const std::exception& e) {
      env.terminal->Err(std::string("Errore: ") + e.what() + "\n");
      return static_cast<int>(Exit::Failure);
    }
  } catch (...) {
    // Even the message could not be written.
    return static_cast<int>(Exit::Failure);
  }
}

int RunAdministration(const std::vector<std::string>& args, const Environment& env) noexcept {
  // Help is checked on the raw arguments before any parsing, so --help anywhere before "--" prints
  // the usage even next to an unknown option.
  if (AsksForHelp(args)) {
    return RunGuarded(env, [&] {
      env.terminal->Out(UsageText());
      return Exit::Ok;
    });
  }
  // A person at a terminal without a command gets a session; a script, the usage.
  if (env.administrator == nullptr && env.terminal->Interactive()) {
    std::optional<CommandLine> line;
    // Parsing is guarded on its own so that a bad option ends here with its usage code; a line
    // with a command word is parsed again by Dispatch.
    const int parsed = RunGuarded(env, [&] {
      line = ParseCommandLine(args);
      return Exit::Ok;
    });
    if (parsed != 0) return parsed;
    if (line->words.empty()) return RunSession(*line, env);
  }
  return RunGuarded(env, [&] { return Dispatch(args, env); });
}

}  // namespace vlm::adm
