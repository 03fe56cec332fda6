// Stands in for the registration tool in the upgrade tests. Writes its process id and
// then each argument it received, one per line, to "<pid>.txt" in the folder named by
// VLM_REGSVR_OUT; the file appears whole (written under another name, then renamed).
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <process.h>
#define VLM_GETPID _getpid
#else
#include <unistd.h>
#define VLM_GETPID getpid
#endif

int main(int argc, char** argv) {
  const char* folder = std::getenv("VLM_REGSVR_OUT");
  if (folder == nullptr || *folder == '\0') return 1;
  const std::string pid = std::to_string(VLM_GETPID());
  std::string report = pid + "\n";
  for (int i = 1; i < argc; ++i) report += std::string(argv[i]) + "\n";
  const std::string base = std::string(folder) + "/" + pid;
  std::FILE* file = std::fopen((base + ".part").c_str(), "wb");
  if (file == nullptr) return 2;
  std::fwrite(report.data(), 1, report.size(), file);
  std::fclose(file);
  return std::rename((base + ".part").c_str(), (base + ".txt").c_str()) == 0 ? 0 : 3;
}
