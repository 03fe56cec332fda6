// The other program on a daily log, for the cross-process log tests:
//   vlm_log_peer add <folder> <text>        appends <text> to today's enciphered log; exit: Add's result
//   vlm_log_peer hold <file> <marker>       opens <file> the way Add does (writing, others may
//                                           read and write), creates <marker> and keeps the file
//                                           open until it is killed (at most 30 s)
#include <cstdio>
#include <string>

#include "log/crypt_log.h"
#include "platform/file_system.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  vlm::platform::SetArguments(argc, argv);
  if (argc < 4) return 2;
  const std::string mode = argv[1];
  if (mode == "add") {
    vlm::CCryptLog log;
    if (log.Constructor(argv[2], 30) != 0) return 3;
    return log.Add(argv[3]);
  }
  if (mode != "hold") return 2;
  vlm::platform::File file;
  if (vlm::platform::OpenFile(argv[2], vlm::platform::Access::Write, vlm::platform::Share::ReadWrite,
                              vlm::platform::Disposition::OpenAlways, file) != 0) {
    return 3;
  }
  if (std::FILE* marker = std::fopen(argv[3], "wb")) std::fclose(marker);
  for (int i = 0; i < 300; ++i) vlm::platform::Sleep(100);
  return 0;
}
