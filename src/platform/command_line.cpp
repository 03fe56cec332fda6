/*
 * Splits a Windows command line after its program name, and builds command lines by quoting each
 * part so that the started program's runtime splits it back unchanged. BuildWindowsCommandLine
 * quotes the program and every argument with QuoteWindowsArgument and joins them with single
 * spaces.
 */
#include "platform/command_line.h"

namespace vlm::platform {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string ArgumentsAfterProgramName(std::string_view commandLine) {
  std::size_t pos = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const std::size_t closing = commandLine.find('"', 1);
    // An unclosed quote makes the rest of the line the program name, so `"p a` gives an empty
    // result.
    pos = closing == std::string_view::npos ? commandLine.size() : closing + 1;
  } else {
    while (pos < commandLine.size() && !IsBlank(commandLine[pos])) ++pos;
  }
  while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
  return std::string(commandLine.substr(pos));
}

std::string QuoteWindowsArgument(std::string_view argument) {
  // An empty argument still gets quotes; otherwise it would vanish from the built line.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only right before a quote: double them there.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows: the backslashes before it must be doubled too.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string BuildWindowsCommandLine(std::string_view program, const std::vector<std::string>& args) {
  std::string line = QuoteWindowsArgument(program);
  for (const std::string& arg : args) line += ' ' + QuoteWindowsArgument(arg);
  return line;
}

}  // namespace vlm::platform
