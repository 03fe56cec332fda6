#!/usr/bin/env bash
# The cipher and the container against AES-256-CTR of openssl, in the same run: the core
# cipher on 64 MiB (Critt, Decritt) against `openssl speed -evp aes-256-ctr`, and LockFile /
# UnlockFile of a 256 MiB file against `openssl enc -aes-256-ctr` of the same file, with
# peak memory. CPU time of each process (user + system): the machine may be shared.
# Several runs; min / median / max of each figure and of each ratio taken within a run.
#   [VLM_CRYPT_BENCH=<crypt_bench>] bench/cipher_vs_openssl.sh [--only core|container] [runs, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."
only=all
if [ "${1:-}" = --only ]; then
  only=$2
  shift 2
fi
case $only in all | core | container) ;; *) echo "--only takes core or container" >&2; exit 2 ;; esac
runs=${1:-3}
# VLM_CRYPT_BENCH names another build's crypt_bench (an earlier one, to compare).
bench=${VLM_CRYPT_BENCH:-$PWD/build/linux/bench/crypt_bench}
[ -x "$bench" ] || bench=$PWD/build/linux/bin/crypt_bench
[ -x "$bench" ] || { echo "build crypt_bench first (cmake --build --preset linux --target crypt_bench)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

head -c $((256 * 1024 * 1024)) /dev/urandom >"$work/plain.bin"
key=$(printf '%064d' 7)
iv=$(printf '%032d' 1)

# One google-benchmark figure (CSV): column `col` of the row named `name`.
figure() { awk -F, -v n="\"$2\"" -v c="$3" '$1 == n {print $c}' "$1"; }
# CPU seconds and peak kB of a command.
timed() { /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1; awk '{print $1 + $2, $3}' "$work/time"; }

results=$work/results
: >"$results"
for run in $(seq 1 "$runs"); do
  line="$run"
  if [ "$only" != container ]; then
  # Core cipher, 64 MiB, MB/s of CPU time (bytes_per_second is column 6 of the CSV).
  # The path the product picks on this CPU (argument -1), under the benchmark's password
  # and under one whose t steps repeat only after about 8 MB.
  "$bench" --benchmark_filter='BM_(Critt|Decritt)Vector(LongPeriod)?/-1$' --benchmark_format=csv 2>/dev/null >"$work/core.csv"
  critt=$(figure "$work/core.csv" BM_CrittVector/-1 6)
  decritt=$(figure "$work/core.csv" BM_DecrittVector/-1 6)
  critt_long=$(figure "$work/core.csv" BM_CrittVectorLongPeriod/-1 6)
  decritt_long=$(figure "$work/core.csv" BM_DecrittVectorLongPeriod/-1 6)
  # openssl speed reports 1000s of bytes per second of CPU time for 16 KiB blocks.
  aes=$(openssl speed -evp aes-256-ctr -bytes 16384 -seconds 3 2>/dev/null | awk 'tolower($1) == "aes-256-ctr" {v = $NF} END {sub("k", "", v); print v * 1000}')
  line="$line critt_MBps $(awk -v v="$critt" 'BEGIN {print v / 1e6}') aes_MBps $(awk -v v="$aes" 'BEGIN {print v / 1e6}')"
  line="$line decritt_MBps $(awk -v v="$decritt" 'BEGIN {print v / 1e6}')"
  line="$line critt_long_MBps $(awk -v v="$critt_long" 'BEGIN {print v / 1e6}') decritt_long_MBps $(awk -v v="$decritt_long" 'BEGIN {print v / 1e6}')"
  fi
  if [ "$only" != core ]; then
  # Container, one call each in a process of its own, so that the peak is the call's own.
  "$bench" --benchmark_filter='BM_LockFile$' --benchmark_format=csv --benchmark_min_time=0.01 2>/dev/null >"$work/lock.csv"
  "$bench" --benchmark_filter='BM_UnlockFile$' --benchmark_format=csv --benchmark_min_time=0.01 2>/dev/null >"$work/unlock.csv"
  lock_s=$(awk -F, '$1 == "\"BM_LockFile\"" {print $4 / 1000}' "$work/lock.csv")
  unlock_s=$(awk -F, '$1 == "\"BM_UnlockFile\"" {print $4 / 1000}' "$work/unlock.csv")
  lock_peak=$(awk -F, 'NR == 1 {for (i = 1; i <= NF; i++) if ($i == "\"peak_rss_MiB\"") c = i} $1 == "\"BM_LockFile\"" {print $c}' "$work/lock.csv")
  unlock_peak=$(awk -F, 'NR == 1 {for (i = 1; i <= NF; i++) if ($i == "\"peak_rss_MiB\"") c = i} $1 == "\"BM_UnlockFile\"" {print $c}' "$work/unlock.csv")
  read -r enc_s enc_kb < <(timed openssl enc -aes-256-ctr -K "$key" -iv "$iv" -in "$work/plain.bin" -out "$work/enc.bin")
  read -r dec_s dec_kb < <(timed openssl enc -d -aes-256-ctr -K "$key" -iv "$iv" -in "$work/enc.bin" -out "$work/dec.bin")
  rm -f "$work/enc.bin" "$work/dec.bin"
  line="$line lock_s $lock_s enc_s $enc_s unlock_s $unlock_s dec_s $dec_s lock_peak_MiB $lock_peak unlock_peak_MiB $unlock_peak"
  line="$line enc_peak_MiB $(awk -v v="$enc_kb" 'BEGIN {print v / 1024}')"
  fi
  echo "$line" | tee -a "$results"
done

stats() { sort -g | awk '{v[NR] = $1} END {printf "%9.3f %9.3f %9.3f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR]}'; }
field() { awk -v k="$1" '{for (i = 2; i < NF; i += 2) if ($i == k) print $(i + 1)}' "$results"; }
ratio() { awk -v a="$1" -v b="$2" '{for (i = 2; i < NF; i += 2) {v[$i] = $(i + 1)} print v[a] / v[b]}' "$results"; }
echo
printf '%-26s %s\n' figure "min / median / max"
for k in critt_MBps decritt_MBps critt_long_MBps decritt_long_MBps aes_MBps lock_s unlock_s enc_s dec_s lock_peak_MiB unlock_peak_MiB enc_peak_MiB; do
  if [ -n "$(field "$k")" ]; then printf '%-26s %s\n' "$k" "$(field "$k" | stats)"; fi
done
if [ "$only" != container ]; then
  printf '%-26s %s\n' "Critt / AES-CTR" "$(ratio critt_MBps aes_MBps | stats)"
  printf '%-26s %s\n' "Decritt / AES-CTR" "$(ratio decritt_MBps aes_MBps | stats)"
  printf '%-26s %s\n' "Critt long period / AES" "$(ratio critt_long_MBps aes_MBps | stats)"
  printf '%-26s %s\n' "Decritt long period / AES" "$(ratio decritt_long_MBps aes_MBps | stats)"
fi
if [ "$only" != core ]; then
  printf '%-26s %s\n' "LockFile / openssl enc" "$(ratio lock_s enc_s | stats)"
  printf '%-26s %s\n' "UnlockFile / openssl dec" "$(ratio unlock_s dec_s | stats)"
fi
