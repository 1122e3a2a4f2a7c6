#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz/ and runs each for SECONDS
# (default 600), FUZZ_JOBS at a time (default 3), at low priority, one at a time while the load average
# is over FUZZ_MAX_LOAD (default 12). Names after SECONDS pick targets; POS_JOBS caps the build's jobs.
# Corpus entries are kept in .fuzz/corpus/<target>/ (not committed; FUZZ_OUT names another folder than
# .fuzz); the seeds in fuzz/seeds/ and the kept faults in tests/fuzz_regressions/ are read as well.
# A finding is written to .fuzz/findings/<target>/; copy it into tests/fuzz_regressions/<target>/ once
# the reader is fixed. Exits non-zero when a target does not build, finds a fault or ends early.
# test.sh runs it for a few seconds per target.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-600}
shift || true
JOBS=${FUZZ_JOBS:-3}
MAX_LOAD=${FUZZ_MAX_LOAD:-12}
BUILD=build-fuzz
OUT=${FUZZ_OUT:-.fuzz}
# A smaller quarantine than the default 256 MB keeps the RSS of a run well under its limit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}

./scripts/setup.sh
. scripts/env.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DPOS_FUZZ=ON -DPOS_BUILD_TESTS=OFF >/dev/null
nice -n 10 cmake --build "$BUILD" --target fuzz_all -j"${POS_JOBS:-$(nproc)}"

if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  mapfile -t TARGETS < "$BUILD/fuzz_targets.txt"
fi

run_one() {
  local t=$1 bin="$BUILD/fuzz/fuzz_$1"
  [ -x "$bin" ] || { echo "no fuzz target named $t" >&2; return 2; }
  mkdir -p "$OUT/corpus/$t" "$OUT/logs"
  rm -rf "$OUT/findings/$t" && mkdir -p "$OUT/findings/$t"
  local dirs=("$OUT/corpus/$t")
  for d in "fuzz/seeds/$t" "tests/fuzz_regressions/$t"; do [ -d "$d" ] && dirs+=("$d"); done
  local dict=()
  if [ -f "fuzz/dicts/$t.dict" ]; then dict=(-dict="fuzz/dicts/$t.dict")
  elif [[ $t == records_* ]]; then dict=(-dict=fuzz/dicts/records.dict)
  elif [[ $t == xlsx_* ]]; then dict=(-dict=fuzz/dicts/xlsx.dict); fi
  # Requests reach a body as long as a sale's limit (4 MiB) with its header: nesting deep enough to
  # matter needs hundreds of kilobytes.
  local limits=()
  [ "$t" = backend_request ] && limits=(-max_len=4210688 -len_control=20 -rss_limit_mb=1024)
  # The timeout is wall-clock time and the runs are niced: on a busy machine an input of 10 ms waited
  # over a second for the CPU. 10 s still ends a hang or a reader gone quadratic (27 s for 2.5 kB).
  local rc=0
  nice -n 10 "$bin" -max_total_time="$SECONDS_EACH" -rss_limit_mb=512 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$OUT/findings/$t/" "${limits[@]}" "${dict[@]}" "${dirs[@]}" >"$OUT/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" > "$OUT/logs/$t.rc"
}

busy() { awk -v max="$MAX_LOAD" '{ exit !($1 > max) }' /proc/loadavg; }
for t in "${TARGETS[@]}"; do
  while :; do
    running=$(jobs -rp | wc -l)
    if [ "$running" -ge "$JOBS" ]; then wait -n || true
    elif [ "$running" -gt 0 ] && busy; then sleep 10
    else break; fi
  done
  echo "fuzzing $t for ${SECONDS_EACH}s"
  run_one "$t" &
done
wait || true

# Summary: executions, executions per second, edge coverage and features, corpus size, findings.
status=0
failed=()
printf '\n%-22s %12s %8s %7s %7s %7s  %s\n' target executions exec/s cov ft corpus findings
for t in "${TARGETS[@]}"; do
  log="$OUT/logs/$t.log"
  [ -f "$log" ] || { printf '%-22s (no log)\n' "$t"; status=1; continue; }
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | grep 'cov:' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(find "$OUT/corpus/$t" -type f | wc -l)
  mapfile -t found < <(find "$OUT/findings/$t" -type f | sort)
  rc=$(cat "$OUT/logs/$t.rc" 2>/dev/null || echo '?')
  what=none
  if [ ${#found[@]} -gt 0 ] || [ "$rc" != 0 ]; then
    status=1
    what="${#found[@]} (exit $rc): $(grep -m1 -E 'ERROR: |runtime error:|ALARM|out-of-memory|Leak' "$log" || echo 'see log')"
  fi
  printf '%-22s %12s %8s %7s %7s %7s  %s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$what"
  for f in "${found[@]}"; do echo "    $f"; done
  [ "$what" = none ] || failed+=("$t")
done
# The end of each failed run's log, so that the report is in the output (CI).
for t in "${failed[@]}"; do
  echo; echo "== $t: end of $OUT/logs/$t.log"; tail -n 60 "$OUT/logs/$t.log"
done
echo "logs: $OUT/logs/"
exit $status
