// VlmUpd: the upgrade program, which carries the product's programs and installs them over
// an installed copy.
#include "platform/process.h"
#include "upgrade/fmain.h"

int main(int argc, char** argv) {
  vlm::platform::SetArguments(argc, argv);
  return vlm::RunUpgradeProgram();
}
