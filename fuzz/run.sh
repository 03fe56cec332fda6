#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour
# sanitizers) and runs each for RUNS executions (default one million), printing
# libFuzzer's final line per target. Usage: fuzz/run.sh [RUNS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000000}"
build="${2:-build/fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVLM_FUZZ=ON -DVLM_BUILD_TESTS=OFF -DVLM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
bin="$build/bin"
corpus="$build/corpus"
mkdir -p "$corpus"
for target in fuzz_dehex fuzz_decstos fuzz_hidecrypt fuzz_descitala fuzz_container fuzz_container_file; do
  mkdir -p "$corpus/$target"
done
"$bin/seed_containers" "$corpus/fuzz_container" >/dev/null
cp "$corpus/fuzz_container"/* "$corpus/fuzz_container_file/"
for target in fuzz_dehex fuzz_decstos fuzz_hidecrypt fuzz_descitala fuzz_container fuzz_container_file; do
  log="$build/$target.log"
  "$bin/$target" -runs="$runs" -max_len=4096 -print_final_stats=1 "$corpus/$target" >"$log" 2>&1 || {
    echo "$target: FAILED (see $log)"
    exit 1
  }
  execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  secs=$(grep -m1 'Done ' "$log" | sed -E 's/.* in ([0-9]+) second.*/\1/')
  echo "$target: $execs executions in ${secs}s, no failure"
done
