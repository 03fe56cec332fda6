#!/usr/bin/env bash
# The hook library's cost per mouse event under Wine (bench/windows/syshook_bench.cpp),
# on an X display of its own: this build's SysHook.dll beside the anchor without a hook
# and, when given, another SysHook.dll kept aside to compare with, in the same rounds.
#   bench/syshook_wine.sh [rounds, default 9] [events per burst, default 400] [other SysHook.dll]
# Needs the win64 build (build/win64), Wine and Xvfb. VLM_BENCH_DISPLAY picks the display
# number (default: the first free one from 150).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}
events=${2:-400}
other=${3:-}
bin=$PWD/build/win64/bin
work=$(mktemp -d)
xvfb=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

n=${VLM_BENCH_DISPLAY:-150}
if [ -z "${VLM_BENCH_DISPLAY:-}" ]; then
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
fi
Xvfb ":$n" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n"

# The programs side by side in one folder, as the libraries are loaded by path.
cp "$bin/syshook_bench.exe" "$bin/SysHook.dll" "$work/"
libraries=("Z:$work/SysHook.dll")
if [ -n "$other" ]; then
  cp "$other" "$work/SysHookOther.dll"
  libraries+=("Z:$work/SysHookOther.dll")
fi
# Wine's server of this prefix, kept running for the bench: it does most of each
# event's work, so its processor time is counted too.
export WINEPREFIX="${VLM_WINEPREFIX:-${HOME}/.cache/velmoran/wine}"
scripts/wine-run cmd /c exit >/dev/null 2>&1 || true
wineserver -p 2>/dev/null || true  # already running: it is the prefix's server
server=-
for p in $(pgrep -x 'wineserver(64)?'); do
  if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then server=$p; fi
done
# The bench's own process number, which it cannot learn itself under Wine.
scripts/wine-run "$work/syshook_bench.exe" "$rounds" "$events" "$server" "Z:$work/pid" "${libraries[@]}" &
bench=$!
for _ in $(seq 100); do
  own=$(pgrep -n -f "syshook_bench.exe" || true)
  [ -n "$own" ] && { echo "$own" >"$work/pid"; break; }
  sleep 0.1
done
wait "$bench"
