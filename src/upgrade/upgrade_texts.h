#pragma once
// The upgrade's own texts, in Windows-1252.
namespace vlm::upgrade_texts {

inline constexpr char kTitle[] = "Aggiornamento Velmoran";
inline constexpr char kCaption[] = "Velmoran - Aggiornamento";
inline constexpr char kButtonReady[] = "Aggiorna";
inline constexpr char kButtonBusy[] = "Attendere";
inline constexpr char kButtonDone[] = "Finito";
// After a refusal or a failure: the window stays, and must not read as if all went well.
inline constexpr char kButtonNotDone[] = "Non aggiornato";

inline constexpr char kNoInstallation[] = "Non \xE8 stata trovata nessuna installazione da aggiornare.";
inline constexpr char kNotDone[] = "Aggiornamento non effettuato.";
inline constexpr char kTooOldBegin[] = "La versione installata su questo computer (";
inline constexpr char kTooOldEnd[] = ") \xE8 troppo bassa per essere aggiornata con questo upgrade.";
inline constexpr char kTooOldHint[] = "Prelevare l'aggiornamento appropriato alla versione installata.";
inline constexpr char kTooNewBegin[] = "Questo aggiornamento \xE8 meno recente della versione installata (";
inline constexpr char kTooNewEnd[] = "e non pu\xF2 quindi essere utilizzato.";
// The installation would lack what the new programs need.
inline constexpr char kMissingNeedBegin[] =
    "Dopo l'aggiornamento all'installazione mancherebbe un file necessario ai nuovi programmi: ";
inline constexpr char kMissingNeedEnd[] = ".";
inline constexpr char kConfigUnusable[] =
    "Il file di configurazione installato (Velmoran.cfg) non \xE8 leggibile o non \xE8 valido. L'aggiornamento "
    "non lo sostituisce, perch\xE9 le sue chiavi aprono gli utenti e i registri gi\xE0 scritti.";
// What a failed install left behind, after the failure's own description.
inline constexpr char kNothingChanged[] = "Nessun file dell'installazione \xE8 stato modificato.";
inline constexpr char kRestored[] = "L'installazione precedente \xE8 stata ripristinata.";
inline constexpr char kNotRestoredBegin[] =
    "Non \xE8 stato possibile ripristinare l'installazione precedente. Gli originali di questi file sono rimasti "
    "con il nome seguito da \".old\": ";
inline constexpr char kNotRestoredEnd[] = ".";
inline constexpr char kSuccess[] = "Aggiornamento concluso con successo";

// The terminal form's question and closing line.
inline constexpr char kConfirmQuestion[] = "Aggiornare ora? (s/n) ";
inline constexpr char kClosePrompt[] = "Premere Invio per chiudere.";

}  // namespace vlm::upgrade_texts
