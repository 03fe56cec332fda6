#!/usr/bin/env bash
# The Windows build's registry class against the system's own registry tool, under Wine:
# what the class writes, "reg query" shows; what "reg add" writes, the class reads.
#   registry_wine_reg.sh <folder of the test programs> <wine runner>
set -euo pipefail
. "$(dirname "$0")/../support/checks.sh"
bin_dir=$1
wine_run=$2
tool="$bin_dir/vlm_reg_tool.exe"
key="Software\\VelmoranTest\\wine-reg-$$-$RANDOM"

# Console output of Windows programs ends its lines with CR LF.
run() { "$wine_run" "$@" 2>/dev/null | tr -d '\r'; }
cleanup() { "$wine_run" "$tool" delete "$key" >/dev/null 2>&1 || true; }
trap cleanup EXIT

# Written by the class, read by reg.
check "WriteString status" 0 "$(run "$tool" write "$key\\Gen" Saluto 'ciao "mondo" C:\dir')"
check "reg query shows the string" 'Saluto    REG_SZ    ciao "mondo" C:\dir' \
  "$(run reg query "HKCU\\$key\\Gen" /v Saluto | grep -E '^ +Saluto ' | sed -E 's/^ +//')"
check "WriteNumber status" 0 "$(run "$tool" writenum "$key\\Gen" Numero 42)"
check "reg query shows the number" 'Numero    REG_DWORD    0x2a' \
  "$(run reg query "HKCU\\$key\\Gen" /v Numero | grep -E '^ +Numero ' | sed -E 's/^ +//')"

# Written by reg, read by the class.
run reg add "HKCU\\$key\\Gen" /v Autolk /t REG_SZ /d "300 minuti" /f >/dev/null
check "ReadString reads reg's string" "300 minuti" "$(run "$tool" read "$key\\Gen\\" Autolk)"
run reg add "HKCU\\$key\\Gen" /v Giorni /t REG_DWORD /d 7 /f >/dev/null
check "ReadNumber reads reg's number" 7 "$(run "$tool" readnum "$key\\Gen" Giorni)"
check "a missing value gives the default" "<missing>" "$(run "$tool" read "$key\\Gen" Assente)"

# Deleted by the class, gone for reg.
check "DeleteRegNodes status" 0 "$(run "$tool" delete "$key")"
if run reg query "HKCU\\$key" >/dev/null; then
  echo "FAILED: reg still finds the deleted key"
  failures=$((failures + 1))
else
  echo "ok: reg no longer finds the key"
  passes=$((passes + 1))
fi

finish_checks
