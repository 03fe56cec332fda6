#pragma once
// The X server's idle counter (SYNC system counter "IDLETIME": milliseconds since the last
// input of any device) watched through two alarms of this connection that fire on its
// transitions only: one when input comes after a still spell ("input began"), one when the
// still spell reaches its length ("input stopped"). Both stay armed after firing (a
// transition test with no delta), so nothing passes between this program and the server
// while input goes on or while none comes: a burst of input costs two events, however long.
#include <X11/Xlib.h>

#include <optional>

#include "platform/posix/x11_connection.h"

namespace vlm::platform::posix::x11 {

// Creates the two alarms for still spells of `stillMs` (replacing those made before); false
// when the server has no idle counter. The requests leave with the caller's next one.
[[nodiscard]] bool WatchIdleTransitions(const Server& server, int stillMs);
// Removes the alarms (nothing more fires).
void UnwatchIdleTransitions(const Server& server);
// Forgets the alarms of a connection that was lost (its server is gone with them).
void ForgetIdleAlarms();

// Milliseconds since the last input as the server counts them now (a round trip); nothing
// when the server has no idle counter.
[[nodiscard]] std::optional<int> IdleMilliseconds(const Server& server);

enum class IdleTransition { kNone, kInputBegan, kInputStopped };

// Which alarm `event` is the notification of (kNone for any other event); for "input began"
// `inputTime` gets the server time of the input that fired it.
[[nodiscard]] IdleTransition IdleAlarmEvent(const Server& server, const XEvent& event, Time& inputTime);

}  // namespace vlm::platform::posix::x11
