#!/usr/bin/env bash
# Resident memory and CPU time of the checker beside xautolock, the same minutes on the
# same X display: one quiet minute, then one minute of synthetic mouse movement. Several
# runs, each on a fresh display with fresh processes; the summary gives min / median /
# max of each figure and of the checker-to-xautolock ratio taken within each run.
#   bench/checker_footprint.sh [seconds per phase, default 60] [runs, default 3]
# Needs the linux build (build/linux/bin), Xvfb and xdotool; installs xautolock (the
# anchor) when it is missing. The checker runs once per user: where other checkers may
# run (tests on a shared machine), run the bench as a user of its own, e.g.
#   runuser -u nobody -- bench/checker_footprint.sh
# VLM_BENCH_BIN names another folder of programs (a build kept aside to compare with).
# VLM_BENCH_DISPLAYS="first last" keeps the X displays it starts within those numbers
# (default 150 199), for runs beside other X servers of the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
phase=${1:-60}
runs=${2:-3}
bin=${VLM_BENCH_BIN:-$PWD/build/linux/bin}
read -r first_display last_display <<<"${VLM_BENCH_DISPLAYS:-150 199}"
if ! command -v xautolock >/dev/null; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends xautolock >/dev/null
fi
for tool in Xvfb xdotool xautolock; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
cleanup() {
  stop_all
  rm -rf "$work"
}
trap cleanup EXIT

# CPU time on the processor (ns, the scheduler's count) and resident kB.
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
# Milliseconds, to a hundredth, between two nanosecond counts.
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b - a) / 1000000}'; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
# Pages of its own (not shared with other processes).
private_kb() { awk '/^Private_(Clean|Dirty)/ {n += $2} END {print n}' "/proc/$1/smaps_rollup"; }
# Of those, the pages it wrote (heap, stacks, relocated data of its libraries): what no
# other process could ever share, whichever programs run beside it.
dirty_kb() { awk '/^Private_Dirty/ {print $2}' "/proc/$1/smaps_rollup"; }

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

results=$work/results  # run phase who cpu_ms rss_kb private_kb dirty_kb
: >"$results"

one_run() {  # run number
  local run=$1 display checker anchor
  # A display number no other server holds (other runs may share the machine).
  local n tries=0 span=$((last_display - first_display + 1))
  n=$((first_display + RANDOM % span))
  while [ -e "/tmp/.X$n-lock" ]; do
    tries=$((tries + 1))
    [ $tries -lt 1000 ] || { echo "no free display in $first_display-$last_display" >&2; exit 1; }
    n=$((first_display + RANDOM % span))
  done
  display=":$n"
  Xvfb "$display" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display
  local wait
  for wait in $(seq 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -S "/tmp/.X11-unix/X$n" ] || { echo "Xvfb $display did not start" >&2; exit 1; }
  sleep 1

  # The checker on folders of its own, with an idle limit that this run never reaches.
  local root=$work/run$run
  export VELMORAN_SYSTEM_DIR=$root/system32 VELMORAN_WINDOWS_DIR=$root/windows VELMORAN_REGISTRY_DIR=$root/registry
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
  anchor=$!
  pids+=($anchor)
  sleep 3

  local name c0 x0
  for name in quiet mouse; do
    c0=$(cpu_ns "$checker"); x0=$(cpu_ns "$anchor")
    if [ "$name" = quiet ]; then sleep "$phase"; else moving; fi
    echo "$run $name VelmoranCk $(ms_between "$c0" "$(cpu_ns "$checker")") $(rss_kb "$checker") $(private_kb "$checker") $(dirty_kb "$checker")" >>"$results"
    echo "$run $name xautolock $(ms_between "$x0" "$(cpu_ns "$anchor")") $(rss_kb "$anchor") $(private_kb "$anchor") $(dirty_kb "$anchor")" >>"$results"
  done
  stop_all
}

echo "phases of $phase s, $runs runs"
for run in $(seq 1 "$runs"); do one_run "$run"; done
echo "per run (run phase program cpu_ms rss_kB private_kB dirty_kB):"
cat "$results"

# min / median / max of a column of numbers on stdin.
stats() { sort -g | awk '{v[NR] = $1} END {printf "%8.2f %8.2f %8.2f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR]}'; }
echo
printf '%-6s %-10s %-26s %-26s %-26s\n' phase figure "checker min/med/max" "xautolock min/med/max" "ratio min/med/max"
for name in quiet mouse; do
  for col in 4:cpu_ms 5:rss_kB 6:private_kB 7:dirty_kB; do
    n=${col%%:*}; label=${col#*:}
    c=$(awk -v p="$name" -v n="$n" '$2 == p && $3 == "VelmoranCk" {print $n}' "$results" | stats)
    x=$(awk -v p="$name" -v n="$n" '$2 == p && $3 == "xautolock" {print $n}' "$results" | stats)
    r=$(awk -v p="$name" -v n="$n" '$2 == p {v[$1 " " $3] = $n} END {for (k in v) {split(k, a, " "); if (a[2] == "VelmoranCk") print (v[a[1] " xautolock"] > 0 ? v[k] / v[a[1] " xautolock"] : 0)}}' "$results" | stats)
    printf '%-6s %-10s %-26s %-26s %-26s\n' "$name" "$label" "$c" "$x" "$r"
  done
done
