#pragma once
// The X server's idle counter (SYNC system counter "IDLETIME": milliseconds since the last
// input of any device) watched through one alarm of this connection. Armed, the alarm
// fires once: at once when the last input is at most `recentMs` old, otherwise at the
// next input. It then rests until armed again, so a moving pointer costs one event per
// arming instead of one per motion.
#include <X11/Xlib.h>

#include "platform/posix/x11_connection.h"

namespace vlm::platform::posix::x11 {

// Arms (or re-arms) the alarm; false when the server has no idle counter. Unless told to
// flush, the request leaves with the caller's next one.
[[nodiscard]] bool ArmIdleAlarm(const Server& server, int recentMs, bool flush = true);
// Removes the alarm (nothing more fires).
void DisarmIdleAlarm(const Server& server);
// Forgets the alarm of a connection that was lost (its server is gone with it).
void ForgetIdleAlarm();

// True when `event` is this alarm's notification; `inputTime` then gets the server time
// of the input that fired it.
[[nodiscard]] bool IsIdleAlarmEvent(const Server& server, const XEvent& event, Time& inputTime);

}  // namespace vlm::platform::posix::x11
