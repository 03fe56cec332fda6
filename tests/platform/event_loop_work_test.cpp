// Work that the POSIX message loop runs once within a window of time: on the turn of a
// window timer that falls in the window, before that timer, so the two share a wake-up;
// by the window's end when nothing else wakes the loop.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/posix/event_sources.h"
#include "platform/window.h"

namespace vlm::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uintptr_t kTick = 1;
constexpr std::uintptr_t kDeadline = 2;
constexpr int32_t kDeadlineCode = -99;

std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}

std::intptr_t TickProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (uMsg == kWmTimer && wParam == kTick) {
    Order().push_back("tick");
    PostQuitMessage(0);
  } else if (uMsg == kWmTimer && wParam == kDeadline) {
    PostQuitMessage(kDeadlineCode);
  }
  return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

class LoopWork : public ::testing::Test {
 protected:
  void SetUp() override {
    Order().clear();
    ASSERT_EQ(CreateHiddenWindow("work", TickProc, 0, window_), 0);
    ASSERT_TRUE(SetTimer(window_.get(), kDeadline, 20000));
  }
  void TearDown() override { posix::CancelRunOnce(1); }
  unique_window window_;
};

TEST_F(LoopWork, RunsOnTheTurnOfATimerInItsWindowAndBeforeIt) {
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(SetTimer(window_.get(), kTick, 100));
  posix::RunOnceBetween(1, start + milliseconds(20), start + milliseconds(15000), [] { Order().push_back("work"); });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(Order(), (std::vector<std::string>{"work", "tick"}));
}

TEST_F(LoopWork, RunsByTheEndOfItsWindowWhenNothingElseWakesTheLoop) {
  const Clock::time_point start = Clock::now();
  posix::RunOnceBetween(1, start + milliseconds(10), start + milliseconds(50), [] {
    Order().push_back("work");
    PostQuitMessage(0);
  });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(Order(), std::vector<std::string>{"work"});
}

TEST_F(LoopWork, ANewCallReplacesTheWorkOfItsKeyAndACancelDropsIt) {
  const Clock::time_point now = Clock::now();
  posix::RunOnceBetween(1, now, now, [] { Order().push_back("first"); });
  posix::RunOnceBetween(1, now, now, [] { Order().push_back("second"); });
  posix::RunOnceBetween(2, now, now, [] { Order().push_back("cancelled"); });
  posix::CancelRunOnce(2);
  PumpMessages();
  PumpMessages();
  EXPECT_EQ(Order(), std::vector<std::string>{"second"});
}

}  // namespace
}  // namespace vlm::platform

#endif
