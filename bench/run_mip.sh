#!/usr/bin/env bash
# MIP benchmark: installs cbc for the comparison, builds the benchmark and solves every MIP under
# ../shared/data/mip (or the models given); arguments go to bench_mip_bench (--no-cbc, --no-areas,
# --tmlim S, --maxnodes N).
# A measurement, not a test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh" --bench
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DTVO_BUILD_BENCH=ON >/dev/null
cmake --build "$ROOT/build-bench" --target bench_mip_bench -j"$(nproc)"
"$ROOT/build-bench/bench_mip_bench" "$@"
