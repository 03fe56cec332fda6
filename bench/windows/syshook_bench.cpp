// Cost of the global mouse hook per mouse event, under real input: bursts of relative
// pointer moves made with SendInput, one event per call as a moving hand makes them, with
// the receiving window's messages run after each event as the checker's loop runs them.
// Each round measures the same burst with no hook library started (the anchor) and with
// each hook library named on the command line (this build's SysHook.dll, and one kept
// aside to compare with), side by side; the summary gives min / median / max over the
// rounds of the process's processor time and the wall time per event, and the messages
// that reached the window per burst.
//   syshook_bench.exe rounds events-per-burst server-pid|- own-pid-file|- SysHook.dll [Other.dll ...]
// server-pid: Wine's server, whose processor time is counted beside the process's own;
// own-pid-file: where the script writes this process's own number (see ProcessorNs).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kMouseMessage = WM_USER + 2;
long g_mouseMessages = 0;

LRESULT CALLBACK CountingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMouseMessage) {
    ++g_mouseMessages;
    return 0;
  }
  return DefWindowProcA(hWnd, message, wParam, lParam);
}

void RunMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The hook library's exports that the bench calls.
struct Library {
  std::string name;
  HMODULE module = nullptr;
  void(WINAPI* setHandle)(int32_t) = nullptr;
  int32_t(WINAPI* start)() = nullptr;
  void(WINAPI* stop)() = nullptr;
};

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Processor time of a process in nanoseconds, all its threads: under Wine the scheduler's
// own count (/proc through drive Z:), which GetProcessTimes gives only to 10 ms; on
// Windows, or when it cannot be read, GetProcessTimes. `process` is the system's number
// of the process (Wine opens /proc/self in its server, so this process's own number
// comes from the script), or "self".
uint64_t SchedulerNs(const std::string& process, bool& read) {
  read = false;
  const std::string tasks = "Z:\\proc\\" + process + "\\task\\";
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA((tasks + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  uint64_t total = 0;
  do {
    if (found.cFileName[0] == '.') continue;
    const HANDLE file = CreateFileA((tasks + found.cFileName + "\\schedstat").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    char text[128] = {};
    DWORD got = 0;
    if (ReadFile(file, text, sizeof text - 1, &got, nullptr) && got > 0) {
      total += std::strtoull(text, nullptr, 10);
      read = true;
    }
    CloseHandle(file);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return total;
}

uint64_t ProcessorNs(const std::string& process) {
  bool read = false;
  const uint64_t ns = SchedulerNs(process, read);
  if (read) return ns;
  FILETIME created;
  FILETIME ended;
  FILETIME kernel;
  FILETIME user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  const auto value = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  return (value(kernel) + value(user)) * 100;
}

std::string g_server;  // Wine's server process, when named
std::string g_self = "self";

// The system's number of this process, written by the script into `path` once it runs.
std::string ReadOwnNumber(const char* path) {
  for (int waited = 0; waited < 200; ++waited) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      char text[32] = {};
      DWORD got = 0;
      (void)ReadFile(file, text, sizeof text - 1, &got, nullptr);
      CloseHandle(file);
      const unsigned long number = std::strtoul(text, nullptr, 10);
      if (number != 0) return std::to_string(number);
    }
    Sleep(50);
  }
  return "self";
}

struct Burst {
  double cpuUsPerEvent;
  double serverUsPerEvent;
  double wallUsPerEvent;
  long messages;
};

Burst RunBurst(int events) {
  LARGE_INTEGER frequency;
  LARGE_INTEGER begin;
  LARGE_INTEGER end;
  QueryPerformanceFrequency(&frequency);
  RunMessages();
  g_mouseMessages = 0;
  const uint64_t cpuBefore = ProcessorNs(g_self);
  const uint64_t serverBefore = g_server.empty() ? 0 : ProcessorNs(g_server);
  QueryPerformanceCounter(&begin);
  for (int i = 0; i < events; ++i) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    input.mi.dx = (i % 2 == 0) ? 3 : -3;
    input.mi.dy = (i % 2 == 0) ? 2 : -2;
    SendInput(1, &input, sizeof input);
    RunMessages();
  }
  // What the hook thread posted last still reaches the window.
  for (int i = 0; i < 5; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    RunMessages();
  }
  QueryPerformanceCounter(&end);
  const uint64_t cpuAfter = ProcessorNs(g_self);
  const uint64_t serverAfter = g_server.empty() ? 0 : ProcessorNs(g_server);
  const double wallUs = static_cast<double>(end.QuadPart - begin.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
  return {static_cast<double>(cpuAfter - cpuBefore) / 1000.0 / events,
          static_cast<double>(serverAfter - serverBefore) / 1000.0 / events, wallUs / events, g_mouseMessages};
}

std::string Spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  char text[96];
  std::snprintf(text, sizeof text, "%8.2f %8.2f %8.2f", values.front(), median, values.back());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: syshook_bench rounds events server-pid|- own-pid-file|- library.dll [...]\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  const int events = std::max(1, std::atoi(argv[2]));
  if (std::string(argv[3]) != "-") g_server = argv[3];
  if (std::string(argv[4]) != "-") g_self = ReadOwnNumber(argv[4]);

  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "VlmSysHookBench";
  RegisterClassA(&wc);
  const HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      wc.hInstance, nullptr);
  if (window == nullptr) return 1;

  std::vector<Library> libraries{{"no hook (anchor)"}};
  for (int i = 5; i < argc; ++i) {
    Library library{argv[i], LoadLibraryA(argv[i])};
    if (library.module == nullptr) {
      std::fprintf(stderr, "cannot load %s\n", argv[i]);
      return 1;
    }
    library.setHandle = Export<decltype(library.setHandle)>(library.module, "SetHandle");
    library.start = Export<decltype(library.start)>(library.module, "Start_MouseHook");
    library.stop = Export<decltype(library.stop)>(library.module, "Stop_MouseHook");
    if (!library.setHandle || !library.start || !library.stop) return 1;
    libraries.push_back(library);
  }

  std::vector<std::vector<Burst>> results(libraries.size());
  (void)RunBurst(events);  // warm-up
  for (int round = 0; round < rounds; ++round) {
    for (size_t v = 0; v < libraries.size(); ++v) {
      Library& library = libraries[v];
      if (library.module != nullptr) {
        library.setHandle(static_cast<int32_t>(reinterpret_cast<std::intptr_t>(window)));
        if (!library.start()) return 1;
      }
      results[v].push_back(RunBurst(events));
      if (library.module != nullptr) {
        library.stop();
        library.setHandle(0);
      }
      // The round of a library that holds moves back ends before the next burst.
      Sleep(1100);
      RunMessages();
    }
  }

  std::printf("%d rounds of %d pointer moves; per event, min / median / max\n", rounds, events);
  std::printf("%-24s %-27s %-27s %-27s %s\n", "hook", "process cpu us", "server cpu us", "wall us",
              "messages/burst");
  const auto label = [&](size_t v) {
    const std::string& name = libraries[v].name;
    const auto slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
  };
  for (size_t v = 0; v < libraries.size(); ++v) {
    std::vector<double> cpu;
    std::vector<double> server;
    std::vector<double> wall;
    std::vector<double> messages;
    for (const Burst& b : results[v]) {
      cpu.push_back(b.cpuUsPerEvent);
      server.push_back(b.serverUsPerEvent);
      wall.push_back(b.wallUsPerEvent);
      messages.push_back(static_cast<double>(b.messages));
    }
    std::printf("%-24s %s %s %s %s\n", label(v).c_str(), Spread(cpu).c_str(), Spread(server).c_str(),
                Spread(wall).c_str(), Spread(messages).c_str());
  }
  // The hook's own share: each library's burst less the anchor's burst of the same round.
  std::printf("hook's share (less the anchor of the same round), process + server cpu us per event:\n");
  for (size_t v = 1; v < libraries.size(); ++v) {
    std::vector<double> cpu;
    for (size_t r = 0; r < results[v].size(); ++r) {
      cpu.push_back(results[v][r].cpuUsPerEvent + results[v][r].serverUsPerEvent - results[0][r].cpuUsPerEvent -
                    results[0][r].serverUsPerEvent);
    }
    std::printf("%-24s %s\n", label(v).c_str(), Spread(cpu).c_str());
  }
  DestroyWindow(window);
  return 0;
}
