#!/usr/bin/env bash
# Start of the administration program printing its help (`VelmoranAdm aiuto`) beside the
# start of a trivial C program built here with the system's compiler, in the same rounds
# of hyperfine. Each round runs every program `runs` times (the order turns from round to
# round; many short rounds, as the load of a shared machine changes from second to second);
# the summary gives min / median / max of each program's times, and of the ratios
# to the C program taken within each round (of the round's minimum and of its median).
#   bench/admin_start.sh [rounds, default 25] [runs per round, default 60]
# VLM_BENCH_BEFORE names another VelmoranAdm (a build kept aside) measured in the same rounds.
# Needs the linux build (build/linux/bin) and hyperfine.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-25}
runs=${2:-60}
adm=${VLM_BENCH_ADM:-$PWD/build/linux/bin/VelmoranAdm}
for tool in hyperfine cc python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$adm" ] || { echo "missing: $adm (build the linux preset)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/trivial.c"
cc -O2 -o "$work/trivial" "$work/trivial.c"

names=("C" "VelmoranAdm")
commands=("$work/trivial" "$adm aiuto")
if [ -n "${VLM_BENCH_BEFORE:-}" ]; then
  names+=("before")
  commands+=("$VLM_BENCH_BEFORE aiuto")
fi
# The help must come out as it does at the command line, or the program measured is not the one used.
for i in "${!names[@]}"; do
  [ "${names[$i]}" = C ] && continue
  ${commands[$i]} >/dev/null || { echo "${commands[$i]} failed" >&2; exit 1; }
done

for round in $(seq 1 "$rounds"); do
  # The order turns each round, so no program always runs first after the others.
  order=()
  for ((k = 0; k < ${#names[@]}; k++)); do order+=($(((k + round) % ${#names[@]}))); done
  args=()
  for i in "${order[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  hyperfine -N --style none --warmup 30 --runs "$runs" --export-json "$work/round$round.json" "${args[@]}" >/dev/null 2>"$work/hyperfine.err" ||
    { cat "$work/hyperfine.err" >&2; exit 1; }
done

python3 - "$work" "$rounds" "${names[@]}" <<'EOF'
import json, statistics, sys
work, rounds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
times = {n: [] for n in names}          # every run, ms
per_round = {n: [] for n in names}      # (min, median) of each round, ms
for r in range(1, rounds + 1):
    with open(f"{work}/round{r}.json") as f:
        for res in json.load(f)["results"]:
            t = [x * 1000 for x in res["times"]]
            times[res["command"]] += t
            per_round[res["command"]].append((min(t), statistics.median(t)))
def spread(v):
    return f"{min(v):6.3f} / {statistics.median(v):6.3f} / {max(v):6.3f}"
print(f"{rounds} rounds of {len(times[names[0]]) // rounds} runs; min / median / max")
print("time of a start, ms (all runs):")
for n in names:
    print(f"  {n:12s} {spread(times[n])}")
for n in names[1:]:
    mins = [a[0] / b[0] for a, b in zip(per_round[n], per_round["C"])]
    meds = [a[1] / b[1] for a, b in zip(per_round[n], per_round["C"])]
    print(f"{n} / C, by each round's minimum: {spread(mins)}")
    print(f"{n} / C, by each round's median:  {spread(meds)}")
EOF
