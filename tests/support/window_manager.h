#pragma once
// Whether a window manager runs on the test display (POSIX builds only).
#ifndef _WIN32
#include <cstdlib>

namespace vlm::test {

// The root names a check window that names itself: a manager that ended may leave the
// root's property behind, naming a window that is gone.
inline bool WindowManagerRuns() {
  return std::system("w=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p') && "
                     "[ -n \"$w\" ] && xprop -id \"$w\" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q \"# $w$\"") == 0;
}

}  // namespace vlm::test
#endif
