#pragma once
// The system's own event log, where an office reads what happened on a workstation.
// Windows: ReportEventW into the Application log under the event source "Velmoran" (the
// installer registers it). POSIX: syslog(3) with facility authpriv and ident "Velmoran",
// the text converted to UTF-8; when the variable VLM_SYSLOG_SOCKET names a socket, the
// message goes there instead, as one datagram in the classic syslog format (for tests
// that read their own events without touching the machine's log).
#include <cstdint>
#include <string>

namespace vlm::platform {

inline constexpr char kEventSource[] = "Velmoran";
inline constexpr char kSyslogSocketVariable[] = "VLM_SYSLOG_SOCKET";

enum class EventLevel { Information, Warning, Error };

// Writes one event. 0, or the platform's error when the log refused it.
[[nodiscard]] int32_t ReportSystemEvent(EventLevel level, uint32_t eventId, const std::string& text);

// The syslog priority of an event (facility authpriv and the level's severity).
[[nodiscard]] int SyslogPriority(EventLevel level);

}  // namespace vlm::platform
