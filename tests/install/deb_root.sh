#!/usr/bin/env bash
# The Linux package installed into a throwaway root (dpkg --root, no real installation):
# the programs, the commands, the configuration as a conffile, the checker's autostart
# entry and the machine registry entry; an installed program finds the package's
# configuration when none lies beside it.
#   deb_root.sh <deb> <product configuration> <work folder>
set -euo pipefail
. "$(dirname "$0")/../support/checks.sh"
deb=$1
config=$2
work=$3
rm -rf "$work" && mkdir -p "$work"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
yes_no() { if "$@"; then echo yes; else echo no; fi; }

check "package" "velmoran 1.4.4" "$(dpkg-deb -f "$deb" Package Version | awk -F': ' '{printf "%s%s", sep, $2; sep=" "}')"
force=(--force-not-root --force-depends --force-script-chrootless --force-bad-path)
check "dpkg --root installs it" 0 \
  "$(dpkg --root="$root" --log=/dev/null "${force[@]}" -i "$deb" >"$work/dpkg.log" 2>&1; echo $?)"

for program in VelmoranCk Velmoran VelmoranAdm VlmUpd; do
  check "program $program" yes "$(yes_no test -x "$root/usr/lib/velmoran/$program")"
  check "command $program" "../lib/velmoran/$program" "$(readlink "$root/usr/bin/$program" || echo none)"
done
check "the programs are stripped" "" \
  "$(file -L "$root"/usr/lib/velmoran/* | grep -v ', stripped' || true)"
check "configuration" same "$(cmp -s "$root/etc/velmoran/Velmoran.cfg" "$config" && echo same || echo differ)"
check "conffiles" "/etc/velmoran/Velmoran.cfg /etc/velmoran/registry/HKEY_LOCAL_MACHINE.reg /etc/xdg/autostart/velmoran-checker.desktop" \
  "$(sed -n '/^Package: velmoran$/,/^$/p' "$root/var/lib/dpkg/status" | awk '/^Conffiles:/{on=1; next} /^[^ ]/{on=0} on{print $1}' | xargs)"
autostart="$root/etc/xdg/autostart/velmoran-checker.desktop"
check "autostart entry runs the checker" "Exec=/usr/lib/velmoran/VelmoranCk" "$(grep '^Exec=' "$autostart" || true)"
check "autostart entry is an application" "Type=Application" "$(grep '^Type=' "$autostart" || true)"
check "App Paths entry of the installation" '@="/usr/lib/velmoran/Velmoran"' \
  "$(grep '^@=' "$root/etc/velmoran/registry/HKEY_LOCAL_MACHINE.reg" || true)"

# The installed administration program reads the package's configuration (none lies beside
# it); without it, it names the missing file.
adm() {
  env HOME="$work/home" VELMORAN_SYSTEM_DIR="$work/system32" VELMORAN_WINDOWS_DIR="$work/windows" \
    VELMORAN_REGISTRY_DIR="$work/registry" VELMORAN_MACHINE_REGISTRY_DIR="$root/etc/velmoran/registry" \
    VELMORAN_PACKAGE_CONFIG_DIR="$1" "$root/usr/lib/velmoran/VelmoranAdm" elenco </dev/null 2>&1 || true
}
check "configuration found in /etc/velmoran" no "$(adm "$root/etc/velmoran" | grep -qi 'configurazione' && echo yes || echo no)"
check "without it the program says so" yes "$(adm "$work/none" | grep -q 'configuration file missing' && echo yes || echo no)"

check "dpkg --root removes it" 0 \
  "$(dpkg --root="$root" --log=/dev/null "${force[@]}" -r velmoran >>"$work/dpkg.log" 2>&1; echo $?)"
check "programs removed" no "$(yes_no test -e "$root/usr/lib/velmoran/VelmoranCk")"
check "configuration kept until purged" yes "$(yes_no test -f "$root/etc/velmoran/Velmoran.cfg")"

finish_checks
