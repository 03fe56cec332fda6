#pragma once
// Shared test fixtures: a scratch folder per test, a recorder for message boxes, and the
// path of helper programs built beside the test executables.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace vlm::test {

// A fresh empty folder for one test, removed with everything in it at the end.
// Lives under $VLM_TEST_TMP when set, else under the system's temporary folder.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing separator, in the form the product's procedures take.
  [[nodiscard]] const std::string& Path() const { return path_; }
  // The folder joined with a relative name ("a/b" uses the build's separator).
  [[nodiscard]] std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

// Writes and reads whole files for test set-up (not through the product's code).
void WriteFileBytes(const std::string& path, const std::string& bytes);
[[nodiscard]] std::string ReadFileBytes(const std::string& path);
[[nodiscard]] bool PathExists(const std::string& path);

// Records every message box of this process while it lives and answers them from a
// queue (default: the box's first button), so no test ever blocks on a box.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  void QueueAnswer(int32_t answer) { answers_.push_back(answer); }
  [[nodiscard]] const std::vector<platform::MessageBoxRequest>& Boxes() const { return boxes_; }
  void Clear() { boxes_.clear(); }

 private:
  std::vector<platform::MessageBoxRequest> boxes_;
  std::deque<int32_t> answers_;
  platform::MessageBoxHandler previous_;
};

// Polls `condition` until it holds; false after `limitMs` (a failure limit, not a timing).
[[nodiscard]] bool Eventually(const std::function<bool()>& condition, int32_t limitMs = 20000);

// The lines of a text whose lines each end in `ending` (a last part without one is left out).
[[nodiscard]] std::vector<std::string> SplitLines(const std::string& text, const std::string& ending = "\r\n");

// Full path of a helper program built beside the test executables ("name" without ".exe").
[[nodiscard]] std::string HelperPath(const std::string& name);

// Full path of a product program built into bin/ beside the test folder tests/bin/
// ("name" without ".exe").
[[nodiscard]] std::string BuiltProgramPath(const std::string& name);

}  // namespace vlm::test
