// The POSIX message loop with a timer whose every turn costs more than its interval (as a
// checker tick on a huge settings file did): input and signals are still read.
#ifndef _WIN32

#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/posix/event_sources.h"
#include "platform/window.h"

namespace vlm::platform {
namespace {

constexpr int32_t kQuitBySource = 7;
constexpr int32_t kStarved = 9;
constexpr std::uintptr_t kCostlyTimer = 1;

int g_writeEnd = -1;
int g_turns = 0;

std::intptr_t CostlyTimerProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (uMsg == kWmTimer && wParam == kCostlyTimer) {
    if (++g_turns == 1) (void)!::write(g_writeEnd, "x", 1);  // the input arrives during the first turn
    // Each turn costs three times the interval, so the timer is always due again.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (g_turns == 100) PostQuitMessage(kStarved);
    return 0;
  }
  return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

TEST(EventLoop, ASourceIsReadBetweenTheTurnsOfATimerThatIsAlwaysDue) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  g_writeEnd = fds[1];
  bool read = false;
  posix::AddEventSource(fds[0], [&] {
    char byte = 0;
    read = ::read(fds[0], &byte, 1) == 1;
    PostQuitMessage(kQuitBySource);
  });
  unique_window window;
  ASSERT_EQ(CreateHiddenWindow("costly", CostlyTimerProc, 0, window), 0);
  ASSERT_TRUE(SetTimer(window.get(), kCostlyTimer, 10));

  EXPECT_EQ(RunMessageLoop(), kQuitBySource);

  EXPECT_TRUE(read);
  EXPECT_LE(g_turns, 2);
  posix::RemoveEventSource(fds[0]);
  (void)KillTimer(window.get(), kCostlyTimer);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace vlm::platform

#endif
