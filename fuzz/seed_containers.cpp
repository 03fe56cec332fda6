// Writes a few valid containers under the fuzzers' password into the folder given as
// argument: the starting corpus of the container fuzzers, whose check value a random
// input would hardly ever match.
#include <cstdio>
#include <string>

#include "crypt/gen_crypt.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  vlm::CGenCrypt cipher;
  const std::string texts[] = {"a", "Velmoran", std::string(40, '\x7F'), std::string(1100, 'x')};
  int written = 0;
  for (const std::string& text : texts) {
    const std::string name = "seed" + std::to_string(written) + ".vlm";
    if (cipher.CrittStoFile(text, "Segreto1", folder, name) == 0) ++written;
  }
  std::printf("%d seed containers in %s\n", written, folder.c_str());
  return written == 4 ? 0 : 1;
}
