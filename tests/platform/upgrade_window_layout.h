#pragma once
// A layout of the upgrade window for its tests and their helper (the program has its own).
#include "platform/upgrade_window.h"

namespace vlm::test {

inline platform::UpgradeWindowLayout UpgradeTestLayout() {
  platform::UpgradeWindowLayout layout;
  layout.caption = "Velmoran - Aggiornamento";
  layout.client = {420, 300};
  layout.background = {200, 220, 240};
  layout.logo = {10, 10, 100, 82};
  layout.banner = {120, 40, 199, 20};
  layout.icon = {190, 215, 32, 32};
  layout.title = {{10, 150, 400, 22}, {"Verdana", 11.25, true}, {0, 0, 160}};
  layout.version = {{10, 178, 400, 18}, {"Verdana", 9.75, false}, {180, 0, 0}};
  layout.button = {160, 250, 100, 28};
  layout.buttonFace = {230, 230, 210};
  layout.buttonCaption = "Aggiorna";
  layout.confirmQuestion = "Procedere? (s/n) ";
  layout.closePrompt = "Invio per chiudere.";
  return layout;
}

}  // namespace vlm::test
