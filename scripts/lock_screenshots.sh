#!/usr/bin/env bash
# Screenshots of the lock screen's forms, in each state, from both builds:
#   docs/lock-<build>-logon.png     the logon form as the lock opens
#   docs/lock-<build>-refused.png   after a wrong password (the refusal in red)
#   docs/lock-<build>-change.png    the change of an expired password, with its explanation
#   docs/lock-<build>-mismatch.png  after two new passwords that differ (in red)
# <build> is "linux" (the X server's lock window, build/linux) and "win64" (the Windows
# lock window under Wine, build/win64). The forms come from the lock screen tests' helper,
# which shows the logon program's own texts. Each run has its own virtual display and
# Wine prefix, so it touches no test run.
#   scripts/lock_screenshots.sh [linux] [win64]     (both when none is named)
# VLM_SHOTS_WINEPREFIX chooses the prefix (kept between runs: making one takes a while).
set -euo pipefail
cd "$(dirname "$0")/.."

builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(linux win64)
states=(logon refused change mismatch)
# The lock's background: cut away around the dialog, a margin of it kept.
background='#141C26'

source scripts/screenshot_session.sh
missing=()
for build in "${builds[@]}"; do
  [ "$build" != win64 ] || command -v wine >/dev/null || missing+=(wine wine64)
done
shots_tools ${missing[@]+"${missing[@]}"}

export VLM_WINEPREFIX="${VLM_SHOTS_WINEPREFIX:-/tmp/vlm-lock-shots-wine}"
shots_session lock 1024x768x24
helper=""
# The helper of a state that failed is ended with the rest.
stop_helper() {
  [ -z "$helper" ] || kill "$helper" 2>/dev/null || true
  shots_cleanup
}
trap stop_helper EXIT

# The screen, the dialog cut out of the dark background with a margin of it.
capture() {
  xwd -silent -root | convert xwd:- -bordercolor "$background" -border 1 -fuzz 2% -trim +repage \
    -bordercolor "$background" -border 24 -strip "png:$1"
}

mkdir -p docs
for build in "${builds[@]}"; do
  case "$build" in
    linux) program="$PWD/build/linux/tests/bin/vlm_lock_form"; run=() ;;
    win64) program="$PWD/build/win64/tests/bin/vlm_lock_form.exe"; run=(scripts/wine-run) ;;
    *) echo "Unknown build $build (linux, win64)." >&2; exit 1 ;;
  esac
  if [ ! -f "$program" ]; then
    echo "No $program: build the $build preset's vlm_lock_form first." >&2
    exit 1
  fi
  [ "$build" != win64 ] || scripts/wine-run wineboot -u >/dev/null 2>&1 || true
  for state in "${states[@]}"; do
    rm -f "$work/ready"
    "${run[@]}" "$program" "$work/result" "$work/ready" "$state" >/dev/null 2>&1 &
    helper=$!
    # The helper's timer marks the form as up.
    for _ in $(seq 120); do
      [ -e "$work/ready" ] && break
      sleep 0.5
    done
    if [ ! -e "$work/ready" ]; then
      echo "The $build lock did not come up for $state." >&2
      exit 1
    fi
    xdotool mousemove 0 0
    shots_settled "docs/lock-$build-$state.png" capture
    kill "$helper" 2>/dev/null || true
    wait "$helper" 2>/dev/null || true
    helper=""
    [ "$build" != win64 ] || WINEPREFIX="$VLM_WINEPREFIX" wineserver -k 2>/dev/null || true
    echo "Wrote docs/lock-$build-$state.png"
  done
done
