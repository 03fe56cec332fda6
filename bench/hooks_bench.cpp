// Cost of one global mouse notification through the hook control: SendMessage of 1026 to
// the control's window, the subclassing procedure's property reads, ProcMsg, the copy of
// the mouse record and the GlobalMouseMove handler, then the window's own procedure.
// Beside it, the same message to a window that is not subclassed (the window layer's own
// share) and the property reads alone. "allocs" counts heap allocations per notification.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "hooks/mb_hook.h"
#include "platform/sys_hook.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// The replacements below pair malloc with free themselves; GCC still takes the library's
// new for the one it sees called and warns about the pairing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using vlm::platform::WindowHandle;

class CountingEvents : public vlm::MBHookEvents {
 public:
  void GlobalMouseMove(int32_t X, int32_t y, WindowHandle hWnd) override {
    sum += X + y + static_cast<int64_t>(hWnd != 0);
  }
  int64_t sum = 0;
};

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
}

// A form window carrying the hook control, as the checker has it.
struct HookedForm {
  HookedForm() {
    if (vlm::platform::CreateHiddenWindow("Fproc", &vlm::platform::DefWindowProc, 0, form) == 0) {
      hook.emplace(form.get(), events);
    }
  }
  vlm::platform::unique_window form;
  CountingEvents events;
  std::optional<vlm::MBHook> hook;
};

void GlobalMouseNotification(benchmark::State& state) {
  HookedForm hooked;
  if (!hooked.hook) return state.SkipWithError("no window");
  vlm::platform::MouseRecord record{640, 480, static_cast<uint32_t>(hooked.form.get()), 1, 0};
  const long before = g_allocations.load();
  for (auto _ : state) {
    ++record.x;
    (void)vlm::platform::SendMessage(hooked.hook->hWnd(), vlm::platform::SysHook::kMouseMessage, 0x200,
                                     reinterpret_cast<std::intptr_t>(&record));
  }
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(hooked.events.sum);
}
BENCHMARK(GlobalMouseNotification);

void PlainWindowMessage(benchmark::State& state) {
  vlm::platform::unique_window window;
  if (vlm::platform::CreateHiddenWindow("plain", &vlm::platform::DefWindowProc, 0, window) != 0) {
    state.SkipWithError("no window");
    return;
  }
  vlm::platform::MouseRecord record{};
  const long before = g_allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vlm::platform::SendMessage(window.get(), vlm::platform::SysHook::kMouseMessage, 0x200,
                                                        reinterpret_cast<std::intptr_t>(&record)));
  }
  ReportAllocations(state, before);
}
BENCHMARK(PlainWindowMessage);

// The three reads the subclassing procedure makes for each message, names built as it does.
void SubclassPropertyReads(benchmark::State& state) {
  HookedForm hooked;
  if (!hooked.hook) return state.SkipWithError("no window");
  const WindowHandle hWnd = hooked.hook->hWnd();
  const long before = g_allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vlm::platform::GetProp(hWnd, std::to_string(hWnd)));
    benchmark::DoNotOptimize(vlm::platform::GetProp(hWnd, "Count"));
    benchmark::DoNotOptimize(vlm::platform::GetProp(hWnd, "Obj#1"));
  }
  ReportAllocations(state, before);
}
BENCHMARK(SubclassPropertyReads);

}  // namespace
