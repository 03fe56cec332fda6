// The other program on a command channel, for the channel tests:
//   vlm_chan_peer write <block> <value>          opens the block, writes, closes; 0
//   vlm_chan_peer read <block> <file>            writes the value it reads to <file>; 0
//   vlm_chan_peer hold <block> <value> <marker>  writes, creates <marker>, keeps the block
//                                                open until it is killed
// Exit code 1 when the block cannot be opened.
#include <cstdio>
#include <string>

#include "common/mapped_file.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  vlm::platform::SetArguments(argc, argv);
  if (argc < 4) return 2;
  const std::string mode = argv[1];
  vlm::CMappedFile channel;
  if (channel.Create(argv[2]) != 0) return 1;
  if (mode == "read") {
    const std::string value = channel.Item();
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) return 3;
    std::fwrite(value.data(), 1, value.size(), file);
    std::fclose(file);
    return 0;
  }
  channel.SetItem(argv[3]);
  if (mode == "write") return 0;
  if (mode != "hold" || argc < 5) return 2;
  if (std::FILE* marker = std::fopen(argv[4], "wb")) std::fclose(marker);
  for (int i = 0; i < 600; ++i) vlm::platform::Sleep(100);  // killed long before
  return 0;
}
