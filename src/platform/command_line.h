#pragma once
// The Windows command-line rules, as plain text functions so both builds can check them:
// how the runtime finds the end of the program name, and how an argument is quoted so
// that the runtime of the started program gets it back as one argument.
#include <string>
#include <string_view>
#include <vector>

namespace vlm::platform {

// What follows the program name of a whole command line, with the blanks (spaces and
// tabs) in front of it removed. A quoted program name ends at the next quote, an unquoted
// one at the first blank.
[[nodiscard]] std::string ArgumentsAfterProgramName(std::string_view commandLine);

// One argument in the form the runtime splits back into the same text: as it is when it
// needs no quotes, otherwise in quotes with inner quotes and the backslashes before them
// escaped.
[[nodiscard]] std::string QuoteWindowsArgument(std::string_view argument);

// The program and its arguments as one command line, each quoted as needed.
[[nodiscard]] std::string BuildWindowsCommandLine(std::string_view program, const std::vector<std::string>& args);

}  // namespace vlm::platform
