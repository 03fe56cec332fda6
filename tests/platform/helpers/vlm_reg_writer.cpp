// Started by the registry process tests, several at once. Arguments: a key of the current
// user, a value-name prefix, a count and a start file. Waits for the start file (so the
// writers begin together), then sets the values <prefix>0 .. <prefix><count-1>, each by
// its own create-and-set, the text of value i being "<prefix>:<i>". Ends with 0 when
// every call succeeded, 2 when the start file never came, 3 on a failed call.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/process.h"
#include "platform/registry.h"

namespace reg = vlm::platform;

int main(int argc, char** argv) {
  if (argc != 5) return 1;
  const std::string key_path = argv[1];
  const std::string prefix = argv[2];
  const int count = std::stoi(argv[3]);
  int waited = 0;
  for (; !std::filesystem::exists(argv[4]) && waited < 3000; ++waited) reg::Sleep(10);
  if (waited == 3000) return 2;

  for (int i = 0; i < count; ++i) {
    const std::string text = prefix + ":" + std::to_string(i);
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    reg::unique_hkey key;
    int32_t status = reg::RegCreate(reg::kHkeyCurrentUser, key_path, key);
    if (status == reg::regstatus::Success) status = reg::RegSet(key, prefix + std::to_string(i), reg::regtype::String, data);
    if (status != reg::regstatus::Success) {
      std::fprintf(stderr, "%s: call %d failed with %d\n", prefix.c_str(), i, static_cast<int>(status));
      return 3;
    }
  }
  return 0;
}
