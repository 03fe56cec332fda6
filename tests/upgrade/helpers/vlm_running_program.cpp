// A product program that runs: it holds its own file as the product's programs do, marks
// that it runs, and ends when the release marker appears (at most 60 s).
//   vlm_running_program <ready-marker> <release-marker>
#include <fstream>

#include "common/kor_common.h"
#include "platform/own_program_file.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (vlm::platform::HoldOwnProgramFile() != 0) return 3;
  std::ofstream(argv[1]) << "running";
  for (int i = 0; i < 6000 && !vlm::KorCommon::FileExists(argv[2]); ++i) vlm::platform::Sleep(10);
  return 0;
}
