#!/usr/bin/env bash
# The Windows installer under Wine, on a fresh prefix of this test's own: a silent install
# writes the files and the registry entries, the installed checker holds the user store,
# the installed administration program creates the first administrator, and uninstalling
# removes the programs and the entries and keeps the store, the logs and the configuration.
#   msi_wine.sh <msi> <folder of the test programs> <wine runner> <work folder>
set -euo pipefail
. "$(dirname "$0")/../support/checks.sh"
msi=$(realpath "$1")
bin_dir=$(realpath "$2")
wine_run=$(realpath "$3")
work=$(realpath -m "$4")
export VLM_WINEPREFIX="$work/msi-prefix"
rm -rf "$work" && mkdir -p "$work"

run() { "$wine_run" "$@" 2>/dev/null | tr -d '\r'; }
status() { "$wine_run" "$@" >/dev/null 2>&1; echo $?; }
reg_value() {  # key, value name ("" for the default value): the data, or <missing>
  local out
  if [ -z "$2" ]; then out=$(run reg query "$1" /ve || true); else out=$(run reg query "$1" /v "$2" || true); fi
  out=$(printf '%s\n' "$out" | grep -E '^ +[^ ].*REG_' | sed -E 's/^ +[^ ]*( [^ ]+)* +REG_[A-Z_]+ +//' | head -1)
  echo "${out:-<missing>}"
}
channel() { run "$bin_dir/vlm_chan_peer.exe" read Vlmr-Com 'C:\channel.txt' >/dev/null; cat "$VLM_WINEPREFIX/drive_c/channel.txt"; }
wait_channel() {  # value: polls for 60 s at most
  for _ in $(seq 1 120); do [ "$(channel)" = "$1" ] && return 0; sleep 0.5; done
  return 1
}
finish() {
  run "$bin_dir/vlm_chan_peer.exe" write Vlmr-Com ShutCk >/dev/null || true
  WINEPREFIX="$VLM_WINEPREFIX" wineserver -k 2>/dev/null || true
}
trap finish EXIT

# A fresh prefix, made before the clock of the test starts.
"$wine_run" cmd /c exit 0 >/dev/null 2>&1 || true
drive_c="$VLM_WINEPREFIX/drive_c"
folder="$drive_c/Program Files/Velmoran"
system32="$drive_c/windows/system32"
app_paths='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Velmoran.exe'
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
event_source='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Velmoran'
programs=(VelmoranCk.exe Velmoran.exe VelmoranAdm.exe VlmUpd.exe SysHook.dll PackVer.dat)

cp "$msi" "$drive_c/Velmoran.msi"
check "silent install" 0 "$(status msiexec /i 'C:\Velmoran.msi' /qn)"
for file in "${programs[@]}" Velmoran.cfg; do
  check "installed $file" yes "$([ -f "$folder/$file" ] && echo yes || echo no)"
done
check "installed programs are the built ones" same \
  "$(cmp -s "$folder/VelmoranCk.exe" "$bin_dir/../../bin/VelmoranCk.exe" && echo same || echo differ)"
check "App Paths entry" 'C:\Program Files\Velmoran\Velmoran.exe' "$(reg_value "$app_paths" "")"
check "Run value" '"C:\Program Files\Velmoran\VelmoranCk.exe"' "$(reg_value "$run_key" VelmoranCk)"
check "event source message file" 'C:\Program Files\Velmoran\VelmoranCk.exe' "$(reg_value "$event_source" EventMessageFile)"
check "event source types" 0x7 "$(reg_value "$event_source" TypesSupported)"
check "package version" "$(printf '1.4.4\000\000\000' | od -An -c)" "$(od -An -c "$folder/PackVer.dat")"

# The first administrator, then the checker, which takes the store.
touch "$work/before-store"
sleep 1
check "first administrator" 0 \
  "$(printf 'Primo2026!\nPrimo2026!\n' | "$wine_run" "$folder/VelmoranAdm.exe" aggiungi capo --admin >/dev/null 2>&1; echo $?)"
store=$(find "$system32" -maxdepth 1 -type f -newer "$work/before-store" | head -1)
check "the store was written in the system folder" yes "$([ -n "$store" ] && echo yes || echo no)"
WINEPREFIX="$VLM_WINEPREFIX" WINEDEBUG=-all wine "$folder/VelmoranCk.exe" >/dev/null 2>&1 &
check "installed checker holds the store" GLockCk "$(wait_channel GLockCk && echo GLockCk || channel)"
if [ -n "$store" ]; then
  check "the store refuses writing" refused \
    "$(run "$bin_dir/vlm_file_peer.exe" write "$(WINEPREFIX="$VLM_WINEPREFIX" winepath -w "$store" 2>/dev/null)" \
       >/dev/null && echo writable || echo refused)"
fi
run "$bin_dir/vlm_chan_peer.exe" write Vlmr-Com ShutCk >/dev/null
wait_channel Free || true
mkdir -p "$system32/Vlmhist" && echo "a day" > "$system32/Vlmhist/kept.txt"

check "silent uninstall" 0 "$(status msiexec /x 'C:\Velmoran.msi' /qn)"
for file in "${programs[@]}"; do
  check "removed $file" no "$([ -e "$folder/$file" ] && echo yes || echo no)"
done
check "configuration kept" same "$(cmp -s "$folder/Velmoran.cfg" "$bin_dir/Velmoran.cfg" && echo same || echo differ)"
check "store kept" yes "$([ -n "$store" ] && [ -f "$store" ] && echo yes || echo no)"
check "logs kept" yes "$([ -f "$system32/Vlmhist/kept.txt" ] && echo yes || echo no)"
check "App Paths entry removed" '<missing>' "$(reg_value "$app_paths" "")"
check "Run value removed" '<missing>' "$(reg_value "$run_key" VelmoranCk)"
check "event source removed" '<missing>' "$(reg_value "$event_source" TypesSupported)"

finish_checks
