// The logon program's key messages as the user reads them (Windows-1252), written out
// here: the other tests compare with the product's texts, these pin the texts themselves.
#include "logon/logon_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace vlm::logon {
namespace {

// Each pair sets a product text against the exact bytes a user should read. The escapes are single
// bytes of the message code page, so the comparison is byte by byte.
TEST(LogonTexts, TheKeyMessagesReadAsWritten) {
  // The function texts test their arguments: NoAnswer(1000) reads as one second, so it takes
  // milliseconds; Wait switches from the singular word for 1 to the plural for 30.
  const std::pair<std::string, std::string> cases[] = {
      {text::kTitle, "Velmoran - Accesso"},
      {text::kChangeTitle, "Velmoran - Cambio password"},
      {text::kLocked, "Postazione bloccata: inserire nome utente e password."},
      {text::kRefused, "Nome utente o password errati."},
      {text::kSuspended,
       "L'utente \xE8 stato sospeso perch\xE9 non accedeva da troppo tempo: rivolgersi a un amministratore."},
      {text::kMismatch, "Le due password non coincidono: riprovare."},
      {text::kUsedBefore, "La password scelta \xE8 gi\xE0 stata usata: sceglierne un'altra."},
      {text::kStoreBusy, "L'archivio utenti \xE8 in uso da un altro programma: riprovare tra poco."},
      {text::Expired("mario"),
       "La password di mario \xE8 scaduta: sceglierne una nuova di almeno 8 caratteri e scriverla due volte. "
       "Lasciare vuoti i campi per tornare all'accesso."},
      {text::TooShort(), "La password deve avere almeno 8 caratteri."},
      {text::NoAnswer(1000),
       "Il controllo attivit\xE0 (VelmoranCk) non ha ceduto l'archivio utenti entro 1 secondo: riprovare. Se si "
       "ripete, rivolgersi a un amministratore."},
      {text::StoreUnreadable(53),
       "Impossibile leggere l'archivio utenti (errore 53: Impossibile trovare il file): rivolgersi a un "
       "amministratore."},
      {text::Wait(1), "Troppi tentativi errati. Attendere 1 secondo..."},
      {text::Wait(30), "Troppi tentativi errati. Attendere 30 secondi..."},
  };
  // std::string equality compares both length and bytes, so a missing accent byte or an extra
  // space fails the test.
  for (const auto& [shown, written] : cases) EXPECT_EQ(shown, written);
}

}  // namespace
}  // namespace vlm::logon
