// Takes the user store through the command channel as the administration program does,
// under the claim <claim>, creates <marker> and holds the store until it is killed:
// vlm_claim_holder <claim> <marker>. Exit 1 when the store could not be had.
#include <cstdio>
#include <string>

#include "platform/process.h"
#include "users/store_hand_over.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  vlm::HandOverRules rules;
  rules.claim = argv[1];
  rules.pause = [](int32_t ms) { vlm::platform::Sleep(ms); };
  vlm::HandOverResult taken = vlm::TakeStore(vlm::OpenCommandChannel(), rules);
  if (taken.failure != vlm::HandOverFailure::None) return 1;
  if (std::FILE* marker = std::fopen(argv[2], "wb")) std::fclose(marker);
  for (int i = 0; i < 600; ++i) vlm::platform::Sleep(100);  // killed long before
  return 0;
}
