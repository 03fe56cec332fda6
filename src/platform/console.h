#pragma once
// The terminal of a console program: its arguments, lines typed or piped in (a password
// without echo), and texts written out. Every text crosses this interface as ANSI
// (Windows-1252 for the Italian texts).
//
// POSIX: the terminal speaks UTF-8; arguments, input lines and output are converted.
// Windows: a console is read and written through its wide calls (so accented letters
// show right whatever the console's code page); redirected input and output carry the
// ANSI bytes as they are.
#include <optional>
#include <string>
#include <vector>

namespace vlm::platform {

// The program's arguments, without the program name, as ANSI texts.
[[nodiscard]] std::vector<std::string> ProgramArguments(int argc, char** argv);

// True when standard input is an interactive terminal rather than a pipe or a file.
[[nodiscard]] bool InputIsTerminal();

// Shows `prompt` on the terminal and reads one line typed without echo. Nothing at the end
// of input or when standard input is no terminal. The terminal's echo comes back also
// when the program is interrupted while waiting.
[[nodiscard]] std::optional<std::string> ReadHiddenLine(const std::string& prompt);

// One line of standard input without its line end (CR LF or LF); nothing at the end of
// input.
[[nodiscard]] std::optional<std::string> ReadInputLine();

// Writes to standard output or standard error, flushed at once.
void WriteOutput(const std::string& text);
void WriteError(const std::string& text);

}  // namespace vlm::platform
