// Two SYNC alarms on the IDLETIME counter with no delta: a transition test fires each time
// the counter crosses its value in its direction, and stays active for the next crossing.
#include "platform/posix/x11_idle_alarm.h"

#include <X11/extensions/sync.h>

#include <cstring>

namespace vlm::platform::posix::x11 {
namespace {

XSyncAlarm g_began = 0;
XSyncAlarm g_stopped = 0;

XSyncAlarm CreateAlarm(const Server& server, XSyncTestType test, int value) {
  XSyncAlarmAttributes attributes{};
  attributes.trigger.counter = server.idleCounter;
  attributes.trigger.value_type = XSyncAbsolute;
  XSyncIntToValue(&attributes.trigger.wait_value, value);
  attributes.trigger.test_type = test;
  XSyncIntToValue(&attributes.delta, 0);
  attributes.events = True;
  constexpr unsigned long kAll =
      XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents;
  return XSyncCreateAlarm(server.display, kAll, &attributes);
}

}  // namespace

bool WatchIdleTransitions(const Server& server, int stillMs) {
  if (server.idleCounter == 0) return false;
  UnwatchIdleTransitions(server);
  // The counter falls from at least `stillMs` to nothing at the first input after a still
  // spell: below `stillMs` it is the same spell's input going on.
  g_began = CreateAlarm(server, XSyncNegativeTransition, stillMs - 1);
  g_stopped = CreateAlarm(server, XSyncPositiveTransition, stillMs);
  return g_began != 0 && g_stopped != 0;
}

void UnwatchIdleTransitions(const Server& server) {
  for (XSyncAlarm* alarm : {&g_began, &g_stopped}) {
    if (*alarm != 0) (void)XSyncDestroyAlarm(server.display, *alarm);
    *alarm = 0;
  }
}

void ForgetIdleAlarms() {
  g_began = 0;
  g_stopped = 0;
}

std::optional<int> IdleMilliseconds(const Server& server) {
  XSyncValue value;
  if (server.idleCounter == 0 || !XSyncQueryCounter(server.display, server.idleCounter, &value)) return std::nullopt;
  return XSyncValueLow32(value);
}

IdleTransition IdleAlarmEvent(const Server& server, const XEvent& event, Time& inputTime) {
  if (server.syncEventBase < 0 || event.type != server.syncEventBase + XSyncAlarmNotify) return IdleTransition::kNone;
  XSyncAlarmNotifyEvent notice;
  std::memcpy(&notice, &event, sizeof notice);
  if (notice.alarm == 0) return IdleTransition::kNone;
  if (notice.alarm == g_stopped) return IdleTransition::kInputStopped;
  if (notice.alarm != g_began) return IdleTransition::kNone;
  // The counter's value is how long before the notification the input came.
  inputTime = notice.time - XSyncValueLow32(notice.counter_value);
  return IdleTransition::kInputBegan;
}

}  // namespace vlm::platform::posix::x11
