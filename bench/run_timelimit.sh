#!/usr/bin/env bash
# Time-limit benchmark: solves a large MIP (default ../shared/data/mip-bench/nw04.mps.gz) with
# TvoPrmDbOptTimeLimit at each limit given by --limits (default "10 30 60") and reports the wall
# time of the whole host run (reading included), the stop code, status, objective and bound, and
# whether the run ended within 1 s plus 5 % of the limit. A measurement, not a test.
# Usage: bench/run_timelimit.sh [--host PATH] [--limits "10 30 60"] [models...]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HOST="$ROOT/build/tarvo_host"
LIMITS="10 30 60"
while [ $# -gt 0 ]; do
  case "$1" in
    --host) HOST="$2"; shift 2 ;;
    --limits) LIMITS="$2"; shift 2 ;;
    *) break ;;
  esac
done
MODELS=("$@")
[ ${#MODELS[@]} -gt 0 ] || MODELS=("$ROOT/../shared/data/mip-bench/nw04.mps.gz")
[ -x "$HOST" ] || cmake --build "$ROOT/build" --target tarvo_host -j6 >/dev/null

printf '%-14s %6s %8s %-16s %-18s %14s %14s %s\n' model limit wall stop status objective bound within
for model in "${MODELS[@]}"; do
  for limit in $LIMITS; do
    out="$(mktemp)"
    start=$(date +%s.%N)
    "$HOST" "$model" --param TvoPrmIntLogLevel=0 --param "TvoPrmDbOptTimeLimit=$limit" >"$out" 2>&1 || true
    end=$(date +%s.%N)
    field() { sed -n "s/^$1 *: *//p" "$out" | head -1; }
    wall=$(echo "$end - $start" | bc -l)
    within=$(echo "$wall <= $limit + 1 + 0.05 * $limit" | bc -l)
    printf '%-14s %6s %8.2f %-16s %-18s %14s %14s %s\n' "$(basename "$model" .mps.gz)" "$limit" "$wall" \
      "$(field 'Stopped early')" "$(field 'Solution status')" "$(field Objective)" "$(field 'Best bound')" \
      "$([ "$within" = 1 ] && echo yes || echo NO)"
    rm -f "$out"
  done
done
