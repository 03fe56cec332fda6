# Sourced by the screenshot scripts: the tools they need, a run of their own (a virtual
# display, a temporary folder, a Wine prefix) that is torn down on exit, and captures
# that wait for the picture to settle.
#   shots_tools <package>...          installs the capture tools that are missing, and the
#                                     packages named (Debian packages)
#   shots_session <name> <size>       $work, $DISPLAY, cleanup on exit; pids+=(...) to end more
#   shots_settled <file> <capture>... runs "<capture> <png>" until two pictures agree

shots_tools() {
  local missing=("$@")
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v xdotool >/dev/null || missing+=(xdotool)
  command -v xwd >/dev/null || missing+=(x11-apps)
  [ -x /usr/bin/convert ] || missing+=(imagemagick)
  [ ${#missing[@]} -gt 0 ] || return 0
  local SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

shots_cleanup() {
  # Our own prefix only: its server and every program in it.
  WINEPREFIX="$VLM_WINEPREFIX" wineserver -k 2>/dev/null || true
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

shots_session() {
  export WINEPREFIX="$VLM_WINEPREFIX"
  export WINEDEBUG=-all
  work="$(mktemp -d "/tmp/vlm-$1-shots.XXXXXX")"
  pids=()
  trap shots_cleanup EXIT
  local display=120
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
  Xvfb ":$display" -noreset -screen 0 "$2" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

shots_settled() {
  local target="$1" previous="" current
  shift
  for _ in $(seq 40); do
    sleep 0.5
    "$@" "$work/shot.png"
    current="$(md5sum <"$work/shot.png")"
    [ "$current" = "$previous" ] && break
    previous="$current"
  done
  cp "$work/shot.png" "$target"
}
