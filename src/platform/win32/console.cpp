#include "platform/console.h"

#include <windows.h>

#include "platform/win32/ansi_wide.h"

namespace vlm::platform {

namespace {
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The console input mode while echo is off, for the Ctrl+C handler to put back.
DWORD g_savedMode = 0;
volatile LONG g_echoOff = 0;

BOOL WINAPI RestoreEcho(DWORD /*event*/) {
  if (::InterlockedCompareExchange(&g_echoOff, 0, 1) == 1) {
    (void)::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), g_savedMode);
  }
  return FALSE;  // the default handling (ending the program) goes on
}

class EchoOff {
 public:
  explicit EchoOff(HANDLE input) : input_(input) {
    if (::GetConsoleMode(input_, &g_savedMode) == 0) return;
    (void)::SetConsoleCtrlHandler(&RestoreEcho, TRUE);
    if (::SetConsoleMode(input_, (g_savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT) != 0) {
      ::InterlockedExchange(&g_echoOff, 1);
    }
    active_ = true;
  }
  ~EchoOff() {
    if (!active_) return;
    if (::InterlockedCompareExchange(&g_echoOff, 0, 1) == 1) (void)::SetConsoleMode(input_, g_savedMode);
    (void)::SetConsoleCtrlHandler(&RestoreEcho, FALSE);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  HANDLE input_;
  bool active_ = false;
};

std::optional<std::string> ReadConsoleLine(HANDLE input) {
  std::wstring line;
  for (;;) {
    wchar_t c = 0;
    DWORD got = 0;
    if (::ReadConsoleW(input, &c, 1, &got, nullptr) == 0 || got == 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == L'\n') break;
    if (c != L'\r') line += c;
  }
  return win32::WideToAnsi(line.data(), line.size());
}

std::optional<std::string> ReadFileLine(HANDLE input) {
  std::string line;
  for (;;) {
    char c = 0;
    DWORD got = 0;
    if (::ReadFile(input, &c, 1, &got, nullptr) == 0 || got == 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void Write(DWORD which, const std::string& text) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (IsConsole(handle)) {
    const std::wstring wide = win32::AnsiToWide(text);
    (void)::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Redirected output is a Windows text file: lines end with CR LF.
  std::string bytes;
  bytes.reserve(text.size());
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  (void)::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // The runtime hands the arguments over in the ANSI code page already.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool InputIsTerminal() { return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

std::optional<std::string> ReadHiddenLine(const std::string& prompt) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (!IsConsole(input)) return std::nullopt;
  Write(STD_ERROR_HANDLE, prompt);
  std::optional<std::string> line;
  {
    const EchoOff quiet(input);
    line = ReadConsoleLine(input);
  }
  Write(STD_ERROR_HANDLE, "\n");  // the Enter key was not echoed either
  return line;
}

std::optional<std::string> ReadInputLine() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  return IsConsole(input) ? ReadConsoleLine(input) : ReadFileLine(input);
}

void WriteOutput(const std::string& text) { Write(STD_OUTPUT_HANDLE, text); }
void WriteError(const std::string& text) { Write(STD_ERROR_HANDLE, text); }

}  // namespace vlm::platform
