// Started by the message box tests with VELMORAN_MSGBOX_LOG and VELMORAN_MSGBOX_ANSWERS
// set: shows three boxes and writes their answers, one per line, to the file named by
// VLM_PROC_OUT.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/message_box.h"

int main() {
  namespace mb = vlm::platform::mb;
  std::string answers;
  answers += std::to_string(vlm::platform::ShowMessageBox("Prima riga\r\nseconda riga", "Titolo \xE0",
                                                          mb::OkCancel | mb::IconCritical)) + "\n";
  answers += std::to_string(vlm::platform::ShowMessageBox("Continuare?", "Domanda", mb::YesNo | mb::IconQuestion)) + "\n";
  answers += std::to_string(vlm::platform::ShowMessageBox("a\tb", "Errore", mb::AbortRetryIgnore)) + "\n";
  const char* out = std::getenv("VLM_PROC_OUT");
  if (out == nullptr) return 2;
  std::FILE* file = std::fopen(out, "wb");
  if (file == nullptr) return 3;
  std::fwrite(answers.data(), 1, answers.size(), file);
  std::fclose(file);
  return 0;
}
