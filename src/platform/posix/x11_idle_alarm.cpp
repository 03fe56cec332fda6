// One SYNC alarm on the IDLETIME counter, "negative comparison" with no delta: the
// server fires it once, when the counter is at or below the value, and leaves it
// inactive until it is changed again.
#include "platform/posix/x11_idle_alarm.h"

#include <X11/extensions/sync.h>

#include <cstring>

namespace vlm::platform::posix::x11 {
namespace {

XSyncAlarm g_alarm = 0;

XSyncAlarmAttributes Trigger(const Server& server, int recentMs) {
  XSyncAlarmAttributes attributes{};
  attributes.trigger.counter = server.idleCounter;
  attributes.trigger.value_type = XSyncAbsolute;
  XSyncIntToValue(&attributes.trigger.wait_value, recentMs);
  attributes.trigger.test_type = XSyncNegativeComparison;
  XSyncIntToValue(&attributes.delta, 0);
  attributes.events = True;
  return attributes;
}

}  // namespace

bool ArmIdleAlarm(const Server& server, int recentMs, bool flush) {
  if (server.idleCounter == 0) return false;
  XSyncAlarmAttributes attributes = Trigger(server, recentMs);
  constexpr unsigned long kAll =
      XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents;
  if (g_alarm == 0) {
    g_alarm = XSyncCreateAlarm(server.display, kAll, &attributes);
  } else {
    // Changing the value makes the alarm active again.
    (void)XSyncChangeAlarm(server.display, g_alarm, XSyncCAValue, &attributes);
  }
  if (flush) XFlush(server.display);
  return g_alarm != 0;
}

void DisarmIdleAlarm(const Server& server) {
  if (g_alarm == 0) return;
  (void)XSyncDestroyAlarm(server.display, g_alarm);
  XFlush(server.display);
  g_alarm = 0;
}

void ForgetIdleAlarm() { g_alarm = 0; }

bool IsIdleAlarmEvent(const Server& server, const XEvent& event, Time& inputTime) {
  if (g_alarm == 0 || server.syncEventBase < 0 || event.type != server.syncEventBase + XSyncAlarmNotify) return false;
  XSyncAlarmNotifyEvent notice;
  std::memcpy(&notice, &event, sizeof notice);
  if (notice.alarm != g_alarm) return false;
  // The counter's value is how long before the notification the input came.
  inputTime = notice.time - XSyncValueLow32(notice.counter_value);
  return true;
}

}  // namespace vlm::platform::posix::x11
