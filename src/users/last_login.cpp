/*
 * Records in a LastLogin's second what wrote it. MarkOf reads it back, and LogonStamp moves a
 * logon off the two marked seconds.
 */
#include "users/last_login.h"

namespace vlm {

namespace {
constexpr int32_t kNeverSecond = 0;
constexpr int32_t kStateSecond = 30;
constexpr Date kOneSecond = 1.0 / 86400.0;

// `d` with its second set to `second`, in the same minute.
Date AtSecond(Date d, int32_t second) {
  return MakeDate(Year(d), Month(d), Day(d), Hour(d), Minute(d), 0) + second * kOneSecond;
}
}  // namespace

// A logon on second 0 or 30 is written a second later, at 1 or 31, so it stays inside the same
// minute.
Date LogonStamp(Date now) { return MarkOf(now) == LoginMark::Logon ? now : AtSecond(now, Second(now) + 1); }

Date AdministrativeStamp(Date now, LoginMark mark) {
  const int32_t second = mark == LoginMark::StateChanged ? kStateSecond : kNeverSecond;
  const Date stamp = AtSecond(now, second);
  // Example: a StateChanged write at 10:05:12 would land at 10:05:30, after now, so it is written
  // at 10:04:30.
  return Second(now) >= second ? stamp : stamp - 60 * kOneSecond;
}

LoginMark MarkOf(Date lastLogin) {
  switch (Second(lastLogin)) {
    case kNeverSecond:
      return LoginMark::NeverLoggedOn;
    case kStateSecond:
      return LoginMark::StateChanged;
    default:
      return LoginMark::Logon;
  }
}

}  // namespace vlm
