#!/usr/bin/env bash
# Resident memory and CPU time of the checker beside xautolock, the same minutes on the
# same X display: one quiet minute, then one minute of synthetic mouse movement.
#   bench/checker_footprint.sh [seconds per phase, default 60]
# Needs the linux build (build/linux/bin), Xvfb, xdotool and xautolock.
set -euo pipefail
cd "$(dirname "$0")/.."
phase=${1:-60}
bin=$PWD/build/linux/bin
for tool in Xvfb xdotool xautolock; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=":$((150 + RANDOM % 50))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
sleep 1

# The checker on folders of its own, with an idle limit that this run never reaches.
export VELMORAN_SYSTEM_DIR=$work/system32 VELMORAN_WINDOWS_DIR=$work/windows VELMORAN_REGISTRY_DIR=$work/registry
mkdir -p "$VELMORAN_SYSTEM_DIR" "$VELMORAN_WINDOWS_DIR" "$VELMORAN_REGISTRY_DIR"
cat >"$VELMORAN_REGISTRY_DIR/HKEY_CURRENT_USER.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Velmoran\Gen]
"Autolk"="3600"
"WriteLog"="0"
REG
"$bin/VelmoranCk" &
checker=$!
pids+=($checker)
xautolock -time 60 -locker true -nocloseout -nocloseerr &
xautolock_pid=$!
pids+=($xautolock_pid)
sleep 3

# CPU time on the processor (ms, from the scheduler's nanosecond count) and resident kB.
cpu_ms() { awk '{print int($1 / 1000000)}' "/proc/$1/schedstat"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
hwm_kb() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
# Pages of its own (not shared with other processes).
private_kb() { awk '/^Private_(Clean|Dirty)/ {n += $2} END {print n}' "/proc/$1/smaps_rollup"; }

report() {  # phase, name, pid, cpu at the start
  printf '%-6s %-10s cpu %5d ms  rss %6d kB  peak %6d kB  own %6d kB\n' "$1" "$2" \
    $(($(cpu_ms "$3") - $4)) "$(rss_kb "$3")" "$(hwm_kb "$3")" "$(private_kb "$3")"
}

measure() {  # name, phase command...
  local name=$1; shift
  local c0 x0
  c0=$(cpu_ms "$checker"); x0=$(cpu_ms "$xautolock_pid")
  "$@"
  report "$name" VelmoranCk "$checker" "$c0"
  report "$name" xautolock "$xautolock_pid" "$x0"
}

quiet() { sleep "$phase"; }
# About a hundred pointer moves a second, as a hand moving the mouse steadily: one
# xdotool process per second, each chaining its hundred moves. Relative moves, because an
# absolute move warps the pointer and the server reports no motion for it.
moving() {
  local end=$((SECONDS + phase)) i args
  while [ $SECONDS -lt $end ]; do
    args=()
    for i in $(seq 0 49); do
      args+=(mousemove_relative -- 7 3 sleep 0.01 mousemove_relative -- -7 -3 sleep 0.01)
    done
    xdotool "${args[@]}"
  done
}

echo "phase of $phase s each, display $display"
measure quiet quiet
measure mouse moving
