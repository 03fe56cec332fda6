// Another product process for the file tests.
//   vlm_file_peer hold <file> <ready-marker> <stop-marker>
//     opens <file> the way the user store is locked (read access, others may only read),
//     creates <ready-marker>, and holds the file until <stop-marker> appears (60 s at most);
//     exit code 0, or the open's error number.
//   vlm_file_peer write <file>   exit code: the result of opening <file> for writing
//   vlm_file_peer delete <file>  exit code: the result of deleting <file>
//   without arguments: creates the file named by VLM_FILE_PEER_MARK, if set, and ends
//     with 0 (started through the shell, which passes no arguments).
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/file_system.h"

namespace {
using namespace vlm::platform;

int CreateMarker(const std::string& path) {
  File marker;
  return OpenFile(path, Access::Write, Share::All, Disposition::CreateAlways, marker);
}

bool Exists(const std::string& path) {
  int64_t length = 0;
  return FileLength(path, length) == 0;
}

int Hold(const std::string& file, const std::string& ready, const std::string& stop) {
  File lock;
  if (const int32_t rc = OpenFile(file, Access::Read, Share::Read, Disposition::OpenExisting, lock); rc != 0) {
    return rc;
  }
  if (const int rc = CreateMarker(ready); rc != 0) return rc;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Exists(stop) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

int TryWrite(const std::string& file) {
  File out;
  return OpenFile(file, Access::Write, Share::All, Disposition::OpenExisting, out);
}
}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hold" && argc == 5) return Hold(argv[2], argv[3], argv[4]);
  if (mode == "write" && argc == 3) return TryWrite(argv[2]);
  if (mode == "delete" && argc == 3) return DeleteFile(argv[2]);
  if (argc == 1) {
    const char* mark = std::getenv("VLM_FILE_PEER_MARK");
    return mark != nullptr && *mark != '\0' ? CreateMarker(mark) : 0;
  }
  return 99;
}
