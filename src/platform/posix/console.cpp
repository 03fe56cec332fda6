#include "platform/console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

#include "common/ansi.h"
#include "common/secret_text.h"

namespace vlm::platform {

namespace {
constexpr size_t kLineRoom = 1024;

// The terminal's settings while echo is off, for the signal handler to put back.
struct termios g_savedTerminal {};
volatile sig_atomic_t g_echoOff = 0;

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void RestoreAndRaise(int signal) {
  if (g_echoOff != 0) (void)::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
  ::signal(signal, SIG_DFL);
  (void)::raise(signal);
}

// Echo off for its lifetime; the old settings come back on every way out, an interrupt included.
class EchoOff {
 public:
  EchoOff() {
    if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0) return;
    struct sigaction action {};
    action.sa_handler = &RestoreAndRaise;
    ::sigemptyset(&action.sa_mask);
    // A signal the program ignores (the lock's terminal form ignores Ctrl-C) stays ignored.
    for (size_t i = 0; i < std::size(kRestoringSignals); ++i) {
      ::sigaction(kRestoringSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) ::sigaction(kRestoringSignals[i], &action, nullptr);
    }
    struct termios quiet = g_savedTerminal;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    quiet.c_lflag |= ECHONL;  // the Enter key still moves to the next line
    g_echoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0 ? 1 : 0;
    active_ = true;
  }
  ~EchoOff() {
    if (!active_) return;
    if (g_echoOff != 0) (void)::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    g_echoOff = 0;
    for (size_t i = 0; i < std::size(kRestoringSignals); ++i) ::sigaction(kRestoringSignals[i], &previous_[i], nullptr);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  bool active_ = false;
  struct sigaction previous_[std::size(kRestoringSignals)] {};
};

// Reads standard input a byte at a time, so nothing is held back in a buffer of ours.
std::optional<std::string> ReadRawLine() {
  std::string line;
  // Room enough that a password typed here is never copied by a growing buffer.
  line.reserve(kLineRoom);
  for (;;) {
    char c = 0;
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string ansi = Utf8ToAnsi(line, kUnmappable);
  // The line may be a password: the terminal's form of it goes now.
  WipeSecret(line);
  return ansi;
}

void Write(std::FILE* stream, const std::string& text) {
  const std::string utf8 = AnsiToUtf8(text);
  (void)std::fwrite(utf8.data(), 1, utf8.size(), stream);
  (void)std::fflush(stream);
}
}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8ToAnsi(argv[i], kUnmappable));
  return args;
}

bool InputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<std::string> ReadHiddenLine(const std::string& prompt) {
  if (!InputIsTerminal()) return std::nullopt;
  Write(stderr, prompt);
  const EchoOff quiet;
  return ReadRawLine();
}

std::optional<std::string> ReadInputLine() { return ReadRawLine(); }

InputLine ReadInputLineWithin(const std::string& prompt, int32_t timeoutMs) {
  Write(stdout, prompt);
  if (InputIsTerminal()) {
    // A terminal hands over a line at its Enter: until then nothing is readable.
    struct pollfd input {};
    input.fd = STDIN_FILENO;
    input.events = POLLIN;
    int ready = 0;
    do {
      ready = ::poll(&input, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return {LineStatus::Idle, {}};
  }
  std::optional<std::string> line = ReadRawLine();
  if (!line) return {LineStatus::Ended, {}};
  return {LineStatus::Read, std::move(*line)};
}

void WriteOutput(const std::string& text) { Write(stdout, text); }
void WriteError(const std::string& text) { Write(stderr, text); }

}  // namespace vlm::platform
