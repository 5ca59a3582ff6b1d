#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build for FUZZ_SECONDS each, FUZZ_PARALLEL at a time, from its
# corpus in fuzz/corpus. New inputs and any finding go under BUILD/fuzz-runs/NAME; a finding fails the run.
# Usage: scripts/fuzz.sh BUILD [NAME...]
set -uo pipefail
build=$1
shift
seconds=${FUZZ_SECONDS:-60}
parallel=${FUZZ_PARALLEL:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/fuzz_*; do names+=("$(basename "$binary" | sed 's/^fuzz_//')"); done
fi

run_one() {
  local name=$1 runs="$build/fuzz-runs/$1"
  mkdir -p "$runs/corpus" "$runs/findings"
  nice "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$runs/findings/" \
    "$runs/corpus" "$root/fuzz/corpus/$name" >"$runs/log.txt" 2>&1
  local status=$?
  local summary
  summary=$(grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$runs/log.txt" | tail -1)
  if [ $status -eq 0 ]; then
    echo "$name: no finding in ${seconds}s ($summary)"
  else
    echo "$name: FINDING, see $runs/log.txt and $runs/findings/"
  fi
  return $status
}

failed=0
pids=()
for name in "${names[@]}"; do
  run_one "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
