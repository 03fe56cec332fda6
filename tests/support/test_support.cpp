/*
 * Gives each test a uniquely named scratch folder and turns paths into the build's separator form.
 * For its lifetime, MessageBoxRecorder swaps in a message-box handler and puts the previous one
 * back at its end. Also holds file helpers, a polling wait, a line splitter and the paths of
 * helper and product programs.
 */
#include "support/test_support.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/file_system.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace vlm::test {

namespace {
fs::path TempRoot() {
  if (const char* root = std::getenv("VLM_TEST_TMP"); root != nullptr && *root != '\0') {
    fs::create_directories(root);
    return fs::path(root);
  }
  return fs::temp_directory_path();
}

std::string Native(const fs::path& p) {
  std::string s = p.string();
  for (char& c : s) {
    if (c == '/' || c == '\\') c = platform::kPathSeparator;
  }
  return s;
}

}  // namespace

TempDir::TempDir() {
  // Steady-clock ticks plus a shared atomic counter keep names distinct, even for two folders made
  // within one tick on different threads.
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path p = TempRoot() / ("vlm-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(p);
  path_ = Native(fs::absolute(p));
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files would stop the removal on Windows.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    (void)platform::SetAttributes(Native(it->path()), platform::attr::Normal);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& name) const {
  std::string joined = path_ + platform::kPathSeparator + name;
  for (char& c : joined) {
    if (c == '/' || c == '\\') c = platform::kPathSeparator;
  }
  return joined;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

MessageBoxRecorder::MessageBoxRecorder() {
  // The handler captures this, so the destructor must replace it before the recorder is gone. With
  // no queued answer, the box's first button is returned.
  previous_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
    boxes_.push_back(request);
    if (answers_.empty()) return platform::FirstButton(request.style);
    const int32_t answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

MessageBoxRecorder::~MessageBoxRecorder() { platform::SetMessageBoxHandler(previous_); }

bool Eventually(const std::function<bool()>& condition, int32_t limitMs) {
  // Checks every 50 ms and once more at the end. With limitMs 120 it checks at 0, 50 and 100 ms,
  // then once more after about 150 ms. A limit of 0 or less gives a single check.
  for (int32_t waited = 0; waited < limitMs; waited += 50) {
    if (condition()) return true;
    platform::Sleep(50);
  }
  return condition();
}

std::vector<std::string> SplitLines(const std::string& text, const std::string& ending) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\r\nb\r\nc" gives "a" and "b"; the trailing "c" has no ending and is dropped.
  for (std::size_t end; (end = text.find(ending, start)) != std::string::npos; start = end + ending.size()) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string HelperPath(const std::string& name) {
  fs::path self(platform::ModulePath());
#ifdef _WIN32
  return Native(self.parent_path() / (name + ".exe"));
#else
  return Native(self.parent_path() / name);
#endif
}

std::string BuiltProgramPath(const std::string& name) {
  // For a helper at /b/tests/bin/x this gives /b/bin/x, keeping HelperPath's file name (with .exe
  // on Windows).
  const fs::path helpers = fs::path(HelperPath(name)).parent_path();  // .../tests/bin
  return Native(helpers.parent_path().parent_path() / "bin" / fs::path(HelperPath(name)).filename());
}

}  // namespace vlm::test
