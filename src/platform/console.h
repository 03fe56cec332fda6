#pragma once
// The terminal of a console program: its arguments, lines typed or piped in (a password
// without echo), and texts written out. Every text crosses this interface as ANSI
// (Windows-1252 for the Italian texts).
//
// POSIX: the terminal speaks UTF-8; arguments, input lines and output are converted.
// Windows: a console is read and written through its wide calls (so accented letters
// show right whatever the console's code page); redirected input and output carry the
// ANSI bytes as they are.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlm::platform {

// What stands in the arguments and the lines read for a character the ANSI code page
// cannot hold (the control character SUB): a caller can refuse it, where a '?' in its
// place would pass for what was typed.
inline constexpr char kUnmappable = '\x1A';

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

enum class LineStatus { Read, Ended, Idle };

struct InputLine {
  LineStatus status = LineStatus::Ended;
  std::string text;  // the line without its end, when Read
};

// Shows `prompt` on standard output and reads one line of standard input as
// ReadInputLine; Idle when no line came within `timeoutMs` (a terminal only: a redirected
// input is read without a limit).
[[nodiscard]] InputLine ReadInputLineWithin(const std::string& prompt, int32_t timeoutMs);

// Writes to standard output or standard error, flushed at once.
void WriteOutput(const std::string& text);
void WriteError(const std::string& text);

}  // namespace vlm::platform
