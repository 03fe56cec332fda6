// "stato": whether the activity checker runs, whether it holds the user store, whether its
// global hooks report input, when it last saw input, and what the command channel holds.
// It reads only, so it asks for no administrator.
#include "admin/commands.h"
#include "checker/mmain.h"
#include "common/checker_state.h"
#include "common/mapped_file.h"
#include "platform/process.h"

namespace vlm::adm {

namespace {
std::string YesNo(bool yes, const char* yesText, const char* noText) { return yes ? yesText : noText; }

std::string StateText(const CheckerState& state, Date now) {
  const int64_t ago = SecondsBetween(state.lastInput, now);
  return "Archivio utenti: " + YesNo(state.holdsStore, "tenuto dal controllo attivit\xE0", "non tenuto dal controllo attivit\xE0") +
         "\nHook globali: " + YesNo(state.hooksActive, "attivi", "non attivi: il blocco per inattivit\xE0 \xE8 spento") +
         "\nUltimo input visto: " + FormatGeneralDate(state.lastInput) + " (" + std::to_string(ago < 0 ? 0 : ago) +
         " secondi fa)\nStato aggiornato: " + FormatGeneralDate(state.written) + "\n";
}
}  // namespace

Exit CheckerStatus(const Environment& env, const CommandLine& line) {
  CheckShape(line, 1, 0, 0);
  const Clock& clock = env.clock != nullptr ? *env.clock : DefaultClock();
  const bool running = platform::InstanceRunning(MMain::kInstanceName);
  std::string text = "Controllo attivit\xE0 (VelmoranCk): " + YesNo(running, "in esecuzione", "non in esecuzione") + "\n";
  if (running) {
    CMappedFile block;
    const std::optional<CheckerState> state =
        block.Create(kCheckerStateBlock) == 0 ? ParseCheckerState(block.Item()) : std::nullopt;
    text += state ? StateText(*state, clock.Now()) : "Il controllo attivit\xE0 non ha ancora pubblicato il suo stato.\n";
  }
  const std::shared_ptr<ChannelPort> channel = env.openChannel ? env.openChannel() : nullptr;
  text += channel ? "Canale dei comandi: \"" + channel->Read() + "\"\n" : "Canale dei comandi: non disponibile\n";
  env.terminal->Out(text);
  return Exit::Ok;
}

}  // namespace vlm::adm
