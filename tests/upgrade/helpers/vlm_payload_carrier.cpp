// A program that carries the upgrade's payload the way the upgrade program does (see
// vlm_payload_carrier.cmake beside it), for the tests of the payload's build and of the
// install loop on the real store. Each command writes its outcome to <report>: "ok" and
// what it read, or "error<TAB>number<TAB>description".
//   vlm_payload_carrier manifest <id> <report>        the manifest line of entry <id>
//   vlm_payload_carrier data <id> <file> <report>     the bytes of entry <id> into <file>
//   vlm_payload_carrier install <folder> <report>     the install loop into <folder>;
//                                                     registrations are listed in the report
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/app_error.h"
#include "common/kor_common.h"
#include "upgrade/payload_install.h"

namespace {

class ListedRegistration final : public vlm::ServerRegistration {
 public:
  void RegSvr(const std::string& sCtl) override { listed += "\nreg " + sCtl; }
  void UnRegSvr(const std::string& sCtl) override { listed += "\nunreg " + sCtl; }
  std::string listed;
};

uint32_t EntryId(const std::string& text) { return static_cast<uint32_t>(std::stoul(text)); }

std::string Run(int argc, char** argv) {
  const std::string command = argv[1];
  const vlm::ProgramPayloadStore store;
  if (command == "manifest" && argc == 4) return "ok\t" + store.ManifestLine(EntryId(argv[2]));
  if (command == "data" && argc == 5) {
    const std::span<const uint8_t> bytes = store.Data(EntryId(argv[2]));
    std::ofstream(argv[3], std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "ok";
  }
  if (command == "install" && argc == 4) {
    ListedRegistration registration;
    vlm::InstallPayload(vlm::KorCommon::AddBackslash(argv[2]), store, registration);
    return "ok" + registration.listed;
  }
  return "error\t0\tusage";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string report;
  try {
    report = Run(argc, argv);
  } catch (const vlm::AppError& e) {
    report = "error\t" + std::to_string(e.Number()) + "\t" + e.Description();
  }
  std::ofstream(argv[argc - 1], std::ios::binary) << report;
  return report.starts_with("ok") ? 0 : 1;
}
