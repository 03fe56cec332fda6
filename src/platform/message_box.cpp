// What every box goes through before the platform shows it: the in-process handler and
// the recording through the environment, which keep automated runs from blocking.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_box_native.h"

namespace vlm::platform {

namespace {

std::mutex& BoxMutex() {
  static std::mutex mutex;
  return mutex;
}
MessageBoxHandler& InstalledHandler() {
  static MessageBoxHandler handler;
  return handler;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// One field of a record line: no line break or tab may split the record.
std::string EscapeField(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;  // CR LF is one line break
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

void AppendRecord(const std::string& logPath, const MessageBoxRequest& request) {
  const std::string line =
      EscapeField(request.title) + '\t' + EscapeField(request.text) + '\t' + std::to_string(request.style) + '\n';
  if (std::FILE* file = std::fopen(logPath.c_str(), "ab")) {
    // One write per line, so the lines of several processes do not mix.
    (void)std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

int32_t AnswerNamed(std::string_view word) {
  static constexpr std::pair<std::string_view, int32_t> kNames[] = {
      {"ok", answer::Ok},         {"cancel", answer::Cancel}, {"abort", answer::Abort}, {"retry", answer::Retry},
      {"ignore", answer::Ignore}, {"yes", answer::Yes},       {"no", answer::No}};
  std::string lower;
  for (const char c : word) {
    if (c != ' ') lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (const auto& [name, value] : kNames) {
    if (lower == name) return value;
  }
  return 0;
}

// The next answer of VELMORAN_MSGBOX_ANSWERS for this process, or the first button.
int32_t NextScriptedAnswer(uint32_t style) {
  static std::size_t used = 0;
  const std::string list = EnvironmentValue("VELMORAN_MSGBOX_ANSWERS");
  std::size_t start = 0;
  for (std::size_t index = 0; start <= list.size() && !list.empty(); ++index) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (index == used) {
      ++used;
      const int32_t answer = AnswerNamed(std::string_view(list).substr(start, end - start));
      return answer != 0 ? answer : FirstButton(style);
    }
    start = end + 1;
  }
  return FirstButton(style);
}

}  // namespace

int32_t FirstButton(uint32_t style) {
  switch (style & 0xF) {
    case mb::OkCancel: return answer::Ok;
    case mb::AbortRetryIgnore: return answer::Abort;
    case mb::YesNoCancel:
    case mb::YesNo: return answer::Yes;
    case mb::RetryCancel: return answer::Retry;
    default: return answer::Ok;
  }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  const std::lock_guard lock(BoxMutex());
  return std::exchange(InstalledHandler(), std::move(handler));
}

int32_t ShowMessageBox(const std::string& text, const std::string& title, uint32_t style) {
  const MessageBoxRequest request{text, title, style};
  MessageBoxHandler handler;
  {
    const std::lock_guard lock(BoxMutex());
    handler = InstalledHandler();
  }
  if (handler) return handler(request);
  if (const std::string log = EnvironmentValue("VELMORAN_MSGBOX_LOG"); !log.empty()) {
    AppendRecord(log, request);
    const std::lock_guard lock(BoxMutex());
    return NextScriptedAnswer(style);
  }
  return detail::ShowNativeMessageBox(request);
}

}  // namespace vlm::platform
