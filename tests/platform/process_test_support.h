#pragma once
// What the cross-process tests share: names no parallel run uses, and waiting for a
// helper program to reach a point it marks with a file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/test_support.h"

namespace vlm::test {

// A name for a shared block, instance or file that no other run of any test uses.
inline std::string UniqueName(const std::string& prefix) {
  static const std::string run = std::to_string(std::random_device{}()) + "-" +
                                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  static std::atomic<unsigned> counter{0};
  return prefix + "-" + run + "-" + std::to_string(counter++);
}

// Waits until `path` exists or `process` ended; false when the process ended first or
// after 30 s (a hung helper must not hang the suite).
inline bool WaitForMarker(const std::string& path, const platform::unique_process& process) {
  for (int i = 0; i < 3000; ++i) {
    if (PathExists(path)) return true;
    uint32_t exitCode = 0;
    if (platform::ProcessExitCode(process, exitCode) == 0 && exitCode != platform::kStillActive) {
      return PathExists(path);
    }
    platform::Sleep(10);
  }
  return false;
}

// Starts the helper program `name` with `args`; fails the test when it cannot start.
inline platform::unique_process StartHelper(const std::string& name, const std::vector<std::string>& args) {
  platform::unique_process process;
  const int32_t rc = platform::StartHidden(HelperPath(name), args, process);
  EXPECT_EQ(rc, 0) << "cannot start " << name;
  return process;
}

// Runs the helper `name` to its end and returns its exit code (-1 when it did not end
// within 60 s).
inline int64_t RunHelper(const std::string& name, const std::vector<std::string>& args) {
  const platform::unique_process process = StartHelper(name, args);
  uint32_t exitCode = 0;
  if (!process || !platform::WaitProcess(process, 60000, exitCode)) return -1;
  return exitCode;
}

}  // namespace vlm::test
