// Events to the Application log through ReportEventW, under the source "Velmoran".
#include <windows.h>

#include "platform/event_log.h"
#include "platform/win32/ansi_wide.h"

namespace vlm::platform {

namespace {
// Error and Warning keep their own kinds; every other level is logged as information.
WORD EventType(EventLevel level) {
  switch (level) {
    case EventLevel::Error:
      return EVENTLOG_ERROR_TYPE;
    case EventLevel::Warning:
      return EVENTLOG_WARNING_TYPE;
    default:
      return EVENTLOG_INFORMATION_TYPE;
  }
}
}  // namespace

// For example, 10 << 3 is 80, so Error gives 83, Warning gives 84 and any other level gives 86.
int SyslogPriority(EventLevel level) {
  // authpriv (10 << 3) with err 3, warning 4, info 6: the same numbers as on POSIX.
  constexpr int kAuthPriv = 10 << 3;
  switch (level) {
    case EventLevel::Error:
      return kAuthPriv | 3;
    case EventLevel::Warning:
      return kAuthPriv | 4;
    default:
      return kAuthPriv | 6;
  }
}

// Registers the source for this one event and deregisters it afterwards. Returns 0 or the raw
// Win32 error code, not a file error number.
int32_t ReportSystemEvent(EventLevel level, uint32_t eventId, const std::string& text) {
  const std::wstring source = win32::AnsiToWide(kEventSource);
  HANDLE log = RegisterEventSourceW(nullptr, source.c_str());
  if (log == nullptr) return static_cast<int32_t>(GetLastError());
  const std::wstring wide = win32::AnsiToWide(text);
  LPCWSTR strings[] = {wide.c_str()};
  // The text goes as the single insertion string, with category 0 and no user SID or raw data.
  const BOOL ok = ReportEventW(log, EventType(level), 0, eventId, nullptr, 1, 0, strings, nullptr);
  // The error code is read here, before DeregisterEventSource can overwrite the thread's last
  // error.
  const int32_t rc = ok ? 0 : static_cast<int32_t>(GetLastError());
  DeregisterEventSource(log);
  return rc;
}

}  // namespace vlm::platform
