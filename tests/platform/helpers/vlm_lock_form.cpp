// Started by the lock screen tests: vlm_lock_form <result file> <ready marker> <form>...
// Opens the session's lock screen and asks each form in turn; <form> is "plain" (a name
// and a password), "plain:<name>" (the name already filled in) or "secret" (two secret
// fields); the screenshots' forms are "logon", "refused", "change" and "mismatch" (the
// logon program's own texts; "refused" with the name "mario" filled in). While the first
// form is up, a timer of the program creates the ready marker, which also shows that the
// program's timers run during Ask. The result file gets, per form,
// "form <n>: first=<first> second=<length>/<hash>" (a secret first field also as length
// and hash: the secrets themselves never leave the helper), or "form <n>: gone" when Ask
// failed. Exit code 0, or 2 when no lock screen could be made.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <fstream>
#include <string>

#include "../lock_form_fingerprint.h"
#include "../lock_form_texts.h"
#include "platform/lock_screen.h"
#include "platform/window.h"

namespace {

std::string g_marker;
constexpr std::uintptr_t kMarkerTimer = 1;

std::intptr_t MarkerProc(vlm::platform::WindowHandle hWnd, uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) {
  if (message == vlm::platform::kWmTimer && wParam == kMarkerTimer) {
    (void)vlm::platform::KillTimer(hWnd, kMarkerTimer);
    if (std::FILE* marker = std::fopen(g_marker.c_str(), "wb")) std::fclose(marker);
    return 0;
  }
  return vlm::platform::DefWindowProc(hWnd, message, wParam, lParam);
}

vlm::platform::LockForm FormOf(const std::string& kind) {
  vlm::platform::LockForm form{"Velmoran - Accesso", "Inserire nome utente e password", "Utente:", "Password:",
                               "Accedi", false, ""};
  if (kind == "logon") return vlm::test::LogonForm(vlm::test::kLockedHint, false);
  if (kind == "refused") {
    form = vlm::test::LogonForm(vlm::test::kRefusedText, true);
    form.firstValue = "mario";
    return form;
  }
  if (kind == "change") return vlm::test::ChangeForm(vlm::test::kExpiredText, false);
  if (kind == "mismatch") return vlm::test::ChangeForm(vlm::test::kMismatchText, true);
  if (kind == "secret") {
    form = {"Velmoran - Cambio password", "Password scaduta: sceglierne una nuova", "Nuova password:",
            "Conferma:", "Cambia", true, ""};
  } else if (kind.rfind("plain:", 0) == 0) {
    form.firstValue = kind.substr(6);
  }
  return form;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 3;
  g_marker = argv[2];
  std::ofstream result(argv[1], std::ios::binary);
  const std::unique_ptr<vlm::platform::LockScreen> lock = vlm::platform::OpenLockScreen();
  if (!lock) {
    result << "no lock screen\n";
    return 2;
  }
  vlm::platform::unique_window timerWindow;
  if (vlm::platform::CreateHiddenWindow("marker", MarkerProc, 0, timerWindow) != 0 ||
      !vlm::platform::SetTimer(timerWindow.get(), kMarkerTimer, 100)) {
    return 4;
  }
  for (int i = 3; i < argc; ++i) {
    const vlm::platform::LockForm form = FormOf(argv[i]);
    vlm::platform::LockAnswer answer;
    result << "form " << i - 2 << ": ";
    if (!lock->Ask(form, answer)) {
      result << "gone\n" << std::flush;
      continue;
    }
    result << "first=" << (form.firstIsSecret ? vlm::test::Fingerprint(answer.first) : answer.first)
           << " second=" << vlm::test::Fingerprint(answer.second) << "\n"
           << std::flush;
    lock->Show(form.title, "Verifica in corso...");
  }
  return 0;
}
