// Started by the process tests. Writes what it received to the file named by
// VLM_PROC_OUT: the command line as CommandLineArgs gives it, then each argument on a
// line of its own. Ends with 10 plus the number of arguments, so the starter can check
// both the count and that the exit code reached it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/process.h"

int main(int argc, char** argv) {
  vlm::platform::SetArguments(argc, argv);
  if (const char* out = std::getenv("VLM_PROC_OUT"); out != nullptr && *out != '\0') {
    std::string report = vlm::platform::CommandLineArgs() + "\n";
    for (int i = 1; i < argc; ++i) report += std::string(argv[i]) + "\n";
    if (std::FILE* file = std::fopen(out, "wb")) {
      std::fwrite(report.data(), 1, report.size(), file);
      std::fclose(file);
    }
  }
  return 10 + argc - 1;
}
