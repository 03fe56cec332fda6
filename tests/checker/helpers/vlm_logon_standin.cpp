// A stand-in for the logon program in the checker's tests: appends one line to the file
// named by VLM_LOGON_STANDIN_LOG and ends (exit 1 when the variable is not set).
#include <cstdio>
#include <cstdlib>

int main() {
  const char* path = std::getenv("VLM_LOGON_STANDIN_LOG");
  if (path == nullptr || *path == '\0') return 1;
  std::FILE* file = std::fopen(path, "ab");
  if (file == nullptr) return 2;
  std::fputs("Velmoran\n", file);
  std::fclose(file);
  return 0;
}
