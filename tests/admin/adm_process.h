#pragma once
// Runs the built administration program as a separate process with its standard input
// fed from a text and its two outputs captured, as a script or a person at a terminal
// would run it (through the system's command interpreter).
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "common/ansi.h"
#include "platform/command_line.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace vlm::test {

struct AdmRun {
  int exitCode = -1;
  std::string out;  // standard output, line ends as "\n"
  std::string err;  // standard error, line ends as "\n"
};

// The program file: built into bin/ beside the test folder tests/bin/.
inline std::string AdmProgramPath() {
  std::string helper = HelperPath("VelmoranAdm");
  const std::string name = helper.substr(helper.find_last_of(platform::kPathSeparator) + 1);
  std::string folder = helper.substr(0, helper.size() - name.size());  // .../tests/bin/
  folder.pop_back();
  folder = folder.substr(0, folder.find_last_of(platform::kPathSeparator));  // .../tests
  folder = folder.substr(0, folder.find_last_of(platform::kPathSeparator));  // the build folder
  return folder + platform::kPathSeparator + "bin" + platform::kPathSeparator + name;
}

// What the program shows for an ANSI text: UTF-8 on a POSIX terminal, the bytes on Windows.
inline std::string Shown(const std::string& ansi) {
#ifdef _WIN32
  return ansi;
#else
  return AnsiToUtf8(ansi);
#endif
}

inline std::string WithoutCarriageReturns(std::string text) {
  std::string plain;
  for (char c : text) {
    if (c != '\r') plain += c;
  }
  return plain;
}

#ifdef _WIN32
inline std::string Quoted(const std::string& text) { return platform::QuoteWindowsArgument(text); }
#else
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
#endif

// Runs VelmoranAdm with `args`, its standard input reading `input`; the files of the run
// live in `scratch`.
inline AdmRun RunAdm(const TempDir& scratch, const std::vector<std::string>& args, const std::string& input = {}) {
  const std::string in = scratch / "adm-in.txt";
  const std::string out = scratch / "adm-out.txt";
  const std::string err = scratch / "adm-err.txt";
  WriteFileBytes(in, input);
  std::string command = Quoted(AdmProgramPath());
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " < " + Quoted(in) + " > " + Quoted(out) + " 2> " + Quoted(err);
#ifdef _WIN32
  // cmd /c takes off one pair of outer quotes.
  command = "\"" + command + "\"";
#endif
  AdmRun run;
  const int status = std::system(command.c_str());
#ifdef _WIN32
  run.exitCode = status;
#else
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  run.out = WithoutCarriageReturns(ReadFileBytes(out));
  run.err = WithoutCarriageReturns(ReadFileBytes(err));
  return run;
}

}  // namespace vlm::test
