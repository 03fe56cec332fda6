/*
 * On POSIX, checks that CloseOnTerminationRequest turns SIGTERM, SIGHUP or SIGINT into exactly one
 * close message for a window, delivered by the message loop rather than by the signal handler, and
 * then puts every signal back to its default handling.
 */
#include "platform/termination_request.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>

#include <vector>

namespace vlm::platform {
namespace {

// This is global because RecordingProc is a plain function and cannot capture the test's state.
std::vector<uint32_t> closes;

std::intptr_t RecordingProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (uMsg == kWmClose) {
    closes.push_back(uMsg);
    return 0;
  }
  return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

bool DefaultHandling(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

TEST(TerminationRequest, EachSignalClosesTheWindowOnceThenEndsTheProgramAsUsual) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    closes.clear();
    unique_window window;
    ASSERT_EQ(CreateHiddenWindow("FProc", RecordingProc, 0, window), 0);
    ASSERT_TRUE(CloseOnTerminationRequest(window.get()));
    EXPECT_FALSE(DefaultHandling(signal));

    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(closes.empty()) << "the close runs in the message loop, not in the handler";
    // One round reads the signal's pipe and posts the close, the next delivers it.
    for (int round = 0; round < 3 && closes.empty(); ++round) PumpMessages();
    EXPECT_EQ(closes.size(), 1u) << signal;
    // One signal resets all three signals, so a second request of any kind ends the program.
    for (int s : {SIGTERM, SIGHUP, SIGINT}) EXPECT_TRUE(DefaultHandling(s)) << s;
  }
}

}  // namespace
}  // namespace vlm::platform
#endif
