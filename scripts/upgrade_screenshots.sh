#!/usr/bin/env bash
# Screenshots of the upgrade program's window, from the Windows build under Wine:
#   docs/upgrade-before.png  the window as it opens
#   docs/upgrade-after.png   after a click on its button, on an installation too old to be
#                            upgraded: the refusal goes to a message log, the window stays
#                            with its button on "Non aggiornato"
# The run has its own virtual display, window manager and Wine prefix, and a throwaway
# installation (PackVer.dat and the App Paths entry of the logon program), so it touches no
# test run and no real installation.
#   scripts/upgrade_screenshots.sh [installed version, default 1.0.0]
# VLM_SHOTS_WINEPREFIX chooses the prefix (kept between runs: making one takes a while).
set -euo pipefail
cd "$(dirname "$0")/.."

installed="${1:-1.0.0}"
program="$PWD/build/win64/bin/VlmUpd.exe"
caption="Velmoran - Aggiornamento"
# The button's middle, in client pixels (the layout's box 152, 238, 99 x 27).
button_x=201
button_y=251

if [ ! -f "$program" ]; then
  echo "No $program: build the win64 preset first." >&2
  exit 1
fi
source scripts/screenshot_session.sh
missing=()
command -v openbox >/dev/null || missing+=(openbox)
command -v wine >/dev/null || missing+=(wine wine64)
shots_tools ${missing[@]+"${missing[@]}"}

export VLM_WINEPREFIX="${VLM_SHOTS_WINEPREFIX:-/tmp/vlm-upgrade-shots-wine}"
# A display of our own, with a window manager for the window's frame and caption.
shots_session upgrade 800x600x24
openbox >/dev/null 2>&1 &
pids+=($!)

# The throwaway installation.
mkdir -p "$work/install"
printf '%s\r\n' "$installed" >"$work/install/PackVer.dat"
scripts/wine-run wineboot -u >/dev/null 2>&1 || true
folder="$(wine winepath -w "$work/install" 2>/dev/null | tr -d '\r')"
wine reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Velmoran.exe' /ve /d "$folder\\Velmoran.exe" /f \
  >/dev/null 2>&1
export VELMORAN_MSGBOX_LOG="$work/messages.log"

# The window's frame and all, as PNG.
capture() {
  xwd -silent -frame -id "$1" | convert xwd:- "png:$2"
}

# The window's frame as it settled.
capture_settled() {
  shots_settled "$2" capture "$1"
}

scripts/wine-run "$program" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 120); do
  window="$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "The window did not appear." >&2
  exit 1
fi
# The frame the window manager put around the client window, for the capture.
frame="$(xwininfo -id "$window" -children 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')"
root="$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
[ -n "$frame" ] && [ "$frame" != "$root" ] || frame="$window"

mkdir -p docs
capture_settled "$frame" docs/upgrade-before.png

xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
for _ in $(seq 120); do
  [ -s "$VELMORAN_MSGBOX_LOG" ] && break
  sleep 0.5
done
if ! xdotool search --onlyvisible --name "^${caption}\$" >/dev/null 2>&1; then
  echo "The window closed after the button: the upgrade went through. Use an installed version it refuses." >&2
  exit 1
fi
# The pointer off the window, so no hover state shows.
xdotool mousemove 0 0
capture_settled "$frame" docs/upgrade-after.png
echo "Message boxes of the run:"
sed 's/^/  /' "$VELMORAN_MSGBOX_LOG" | iconv -f WINDOWS-1252 -t UTF-8 2>/dev/null || cat "$VELMORAN_MSGBOX_LOG"
echo "Wrote docs/upgrade-before.png and docs/upgrade-after.png"
