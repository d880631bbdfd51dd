#!/usr/bin/env bash
# Runs every benchmark of the build folder $1 and prints their figures. Each benchmark prints
# the machine and its load first. VERBENO_BENCH_PAIRS (default 7) sets the rounds after the
# warm-up; VERBENO_BENCH_DATA the folder for the material (default: bench-data in the build),
# which is written once and reused.
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=offscreen
export VERBENO_ENCODER_LIBRARY="$(cd "$build/bin" && pwd)/libbladeenc.so"
echo "== make bench, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
df -h "${VERBENO_BENCH_DATA:-$build}" | tail -1 | awk '{print "   disk: " $4 " free of " $2 " on " $6}'
status=0
for bench in "$build"/bench/bench_*; do
  [[ -f "$bench" && -x "$bench" ]] || continue
  echo
  echo "== $(basename "$bench")"
  "$bench" || status=1
done
exit $status
