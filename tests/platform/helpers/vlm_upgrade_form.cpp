// Started by the upgrade window tests: vlm_upgrade_form <result file> <mode>
// Opens the upgrade window and notes its events in the result file, one per line: "load",
// "click", "logo" and "end" once Run returned. The modes:
//   form         the button shows the work on the form and leaves it open
//   click-close  the button closes the form
//   hide, close  the load hides or closes the form
//   pictures     (Windows) the load notes the pictures the program's resources gave, as
//                "logo <width>x<height>", "banner <width>x<height>", "icon <yes|no>", and
//                the class's icon as "class icon <program|system>", then closes.
// Exit code 0, or 2 when no window could be made.
#include <fstream>
#include <memory>
#include <string>

#include "../upgrade_window_layout.h"
#include "platform/upgrade_window.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
std::string PictureSize(HWND window, int id) {
  auto bitmap = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(window, id, STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP info{};
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0) return "none";
  return std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight);
}

void NotePictures(std::ofstream& result, HWND window) {
  result << "logo " << PictureSize(window, vlm::platform::kUpgradeLogoId) << "\n";
  result << "banner " << PictureSize(window, vlm::platform::kUpgradeBannerId) << "\n";
  const LRESULT icon = SendDlgItemMessageA(window, vlm::platform::kUpgradeIconId, STM_GETIMAGE, IMAGE_ICON, 0);
  result << "icon " << (icon != 0 ? "yes" : "no") << "\n";
  const auto classIcon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICON));
  const HICON systemIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  result << "class icon " << (classIcon != nullptr && classIcon != systemIcon ? "program" : "system") << "\n";
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 3;
  std::ofstream result(argv[1], std::ios::binary);
  const std::string mode = argv[2];
  const std::unique_ptr<vlm::platform::UpgradeWindow> window =
      vlm::platform::OpenUpgradeWindow(vlm::test::UpgradeTestLayout());
  if (!window) {
    result << "no window\n";
    return 2;
  }
  vlm::platform::UpgradeWindow& form = *window;
  vlm::platform::UpgradeWindowEvents events;
  events.load = [&] {
    result << "load\n" << std::flush;
    form.SetTitleText("Aggiornamento Velmoran");
    form.SetVersionText("Versione installata: 1.2.0 (pi\xF9 recente: 1.4.4)");
    if (mode == "hide") form.Hide();
    if (mode == "close") form.Close();
#ifdef _WIN32
    if (mode == "pictures") {
      NotePictures(result, reinterpret_cast<HWND>(form.Handle()));
      form.Close();
    }
#endif
  };
  events.buttonClick = [&] {
    result << "click\n" << std::flush;
    if (mode == "click-close") {
      form.Close();
      return;
    }
    form.SetButton("Attendere", false);
    form.SetVersionText("Aggiornamento concluso: \xE8 tutto a posto");
    form.SetButton("Finito", false);
  };
  events.logoClick = [&] { result << "logo\n" << std::flush; };
  form.Run(events);
  result << "end\n";
  return 0;
}
