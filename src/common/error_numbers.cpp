/*
 * Maps each run-time error number of the table to its fixed Italian description through one
 * switch, with a shared default text for every other number.
 */
#include "common/error_numbers.h"

namespace vlm::err {

// Ok, the negative refusal results and any unlisted number all fall to the default text.
std::string Description(int32_t number) {
  switch (number) {
    case InvalidCall: return "Chiamata di routine o argomento non validi";
    case Overflow: return "Overflow";
    case OutOfMemory: return "Memoria esaurita";
    case SubscriptOutOfRange: return "Indice non incluso nell'intervallo";
    case DivisionByZero: return "Divisione per zero";
    case TypeMismatch: return "Tipo non corrispondente";
    case BadFileName: return "Nome o numero di file non valido";
    case FileNotFound: return "Impossibile trovare il file";
    case FileAlreadyOpen: return "File gi\xE0 aperto";
    case DeviceIoError: return "Errore di I/O sulla periferica";
    case FileAlreadyExists: return "File gi\xE0 esistente";
    case DiskFull: return "Disco pieno";
    case InputPastEnd: return "Input oltre la fine del file";
    case PermissionDenied: return "Autorizzazione negata";
    case PathFileAccess: return "Errore di accesso al percorso/file";
    case PathNotFound: return "Impossibile trovare il percorso";
    default: return "Errore definito dall'applicazione o dall'oggetto";
  }
}

}  // namespace vlm::err
