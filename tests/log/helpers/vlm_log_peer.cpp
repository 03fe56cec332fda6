// The other program on a daily log, for the cross-process log tests:
//   vlm_log_peer add <folder> <text> [n]    appends <text> to today's enciphered log (n times);
//                                           exit: the first failing Add's result, else 0
//   vlm_log_peer hold <file> <marker> [deny-write]
//                                           opens <file> for writing, others may read and write
//                                           (with deny-write: for reading, others may only
//                                           read), creates <marker> and keeps the file open
//                                           until it is killed (at most 30 s)
#include <cstdio>
#include <cstdlib>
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
    const int times = argc > 4 ? std::atoi(argv[4]) : 1;
    for (int i = 0; i < times; ++i) {
      if (const int32_t rc = log.Add(argv[3]); rc != 0) return rc;
    }
    return 0;
  }
  if (mode != "hold") return 2;
  const bool denyWrite = argc > 4 && std::string(argv[4]) == "deny-write";
  vlm::platform::File file;
  if (vlm::platform::OpenFile(argv[2], denyWrite ? vlm::platform::Access::Read : vlm::platform::Access::Write,
                              denyWrite ? vlm::platform::Share::Read : vlm::platform::Share::ReadWrite,
                              vlm::platform::Disposition::OpenAlways, file) != 0) {
    return 3;
  }
  if (std::FILE* marker = std::fopen(argv[3], "wb")) std::fclose(marker);
  for (int i = 0; i < 300; ++i) vlm::platform::Sleep(100);
  return 0;
}
