#!/usr/bin/env bash
# LP benchmark: installs clp and glpsol for the comparison, builds the benchmarks and the host and
# solves every LP and network under ../shared/data (or the models given); arguments go to
# bench_lp_bench (--quad, --repeat N, --record FILE, --no-others, --tmlim S). A measurement, not a test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh" --bench
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DTVO_BUILD_BENCH=ON >/dev/null
cmake --build "$ROOT/build-bench" --target bench_lp_bench -j"$(nproc)"
"$ROOT/build-bench/bench_lp_bench" "$@"
