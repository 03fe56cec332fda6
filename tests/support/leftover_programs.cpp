/*
 * Finds processes whose program file lies under a folder and kills them, walking a process
 * snapshot on Windows and the numeric entries of /proc elsewhere. Inside does the path test for
 * both.
 */
#include "support/leftover_programs.h"

#include <filesystem>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <signal.h>
#endif

namespace vlm::test {
namespace {

// Compares whole path parts. "/t/x" gains a trailing separator, so "/t/xy/p" fails while "/t/x/p"
// passes. The folder itself never counts, because the file must be longer. On Windows both paths
// are first lowercased and their slashes made backslashes.
bool Inside(std::string file, std::string folder) {
#ifdef _WIN32
  for (auto* text : {&file, &folder}) {
    for (char& c : *text) c = static_cast<char>(c == '/' ? '\\' : ::tolower(static_cast<unsigned char>(c)));
  }
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  if (!folder.empty() && folder.back() != separator) folder += separator;
  return file.size() > folder.size() && std::string_view(file).substr(0, folder.size()) == folder;
}

}  // namespace

int EndProgramsRunningFrom(const std::string& folder) {
  int ended = 0;
#ifdef _WIN32
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                 entry.th32ProcessID);
    // Processes this one may not open are skipped.
    if (process == nullptr) continue;
    char path[MAX_PATH * 2] = {};
    DWORD length = sizeof path;
    // length goes in as the buffer's size and comes back as the path's length.
    if (QueryFullProcessImageNameA(process, 0, path, &length) && Inside(std::string(path, length), folder) &&
        TerminateProcess(process, 1)) {
      (void)WaitForSingleObject(process, 5000);
      ++ended;
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
#else
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    // A process whose exe link cannot be read is skipped. SIGKILL is sent without waiting for the
    // process to end.
    const fs::path program = fs::read_symlink(entry.path() / "exe", linkError);
    if (linkError || !Inside(program.string(), folder)) continue;
    if (::kill(static_cast<pid_t>(std::stoi(name)), SIGKILL) == 0) ++ended;
  }
#endif
  return ended;
}

}  // namespace vlm::test
