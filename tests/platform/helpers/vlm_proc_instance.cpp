// Started by the single-instance tests: vlm_proc_instance <name> [<marker file> [shared]].
// Without a marker it tries to claim <name> and ends at once: 0 when it got the claim,
// 1 when another process holds it, 3 when the name cannot be had at all. With a marker it claims, creates the marker and holds
// the claim until it is killed (exit code 1 when it could not claim); with "shared" it
// holds the name beside other holders instead of claiming it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  vlm::platform::unique_instance guard;
  const bool shared = argc > 3 && std::string(argv[3]) == "shared";
  int32_t error = 0;
  if (shared) {
    if (!vlm::platform::HoldInstance(argv[1], guard)) return 1;
  } else if (const auto claim = vlm::platform::ClaimSingleInstance(argv[1], guard, error);
             claim != vlm::platform::InstanceClaim::Claimed) {
    return claim == vlm::platform::InstanceClaim::Running ? 1 : 3;
  }
  if (argc < 3) return 0;
  if (std::FILE* marker = std::fopen(argv[2], "wb")) std::fclose(marker);
  for (int i = 0; i < 600; ++i) vlm::platform::Sleep(100);  // killed long before
  return 0;
}
