#include "platform/console.h"

#include <windows.h>

#include <shellapi.h>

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

// Room enough that a password read here is never copied by a growing buffer.
constexpr size_t kLineRoom = 1024;

std::optional<std::string> ReadConsoleLine(HANDLE input) {
  std::wstring line;
  line.reserve(kLineRoom);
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
  std::string ansi = win32::WideToAnsiStrict(line.data(), line.size(), kUnmappable);
  // The line may be a password: its wide form goes now.
  line.resize(line.capacity());
  volatile wchar_t* chars = line.data();
  for (size_t i = 0; i < line.size(); ++i) chars[i] = L'\0';
  return ansi;
}

// Waits for a key press on the console for at most `timeoutMs`; other events (focus,
// mouse, key releases) are taken off the input and do not count.
bool KeyPressedWithin(HANDLE input, int32_t timeoutMs) {
  const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end) return false;
    if (::WaitForSingleObject(input, static_cast<DWORD>(end - now)) != WAIT_OBJECT_0) return false;
    INPUT_RECORD record{};
    DWORD got = 0;
    if (::PeekConsoleInputW(input, &record, 1, &got) == 0 || got == 0) continue;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return true;
    (void)::ReadConsoleInputW(input, &record, 1, &got);
  }
}

std::optional<std::string> ReadFileLine(HANDLE input) {
  std::string line;
  line.reserve(kLineRoom);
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
  // The runtime's ANSI arguments put a look-alike or '?' for a character the code page
  // lacks: the wide command line tells them apart.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) ::LocalFree(wide);
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(win32::WideToAnsiStrict(wide[i], ::wcslen(wide[i]), kUnmappable));
  ::LocalFree(wide);
  return args;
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

InputLine ReadInputLineWithin(const std::string& prompt, int32_t timeoutMs) {
  Write(STD_OUTPUT_HANDLE, prompt);
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (IsConsole(input) && !KeyPressedWithin(input, timeoutMs)) return {LineStatus::Idle, {}};
  std::optional<std::string> line = ReadInputLine();
  if (!line) return {LineStatus::Ended, {}};
  return {LineStatus::Read, std::move(*line)};
}

void WriteOutput(const std::string& text) { Write(STD_OUTPUT_HANDLE, text); }
void WriteError(const std::string& text) { Write(STD_ERROR_HANDLE, text); }

}  // namespace vlm::platform
