#!/usr/bin/env bash
# Random-MIP sweep: installs cbc for the comparison, builds the sweep and runs it; arguments go to
# bench_random_mip_sweep (--first S, --count N, --dir D, --large, --wide, --flow, --packing, --no-cbc,
# --keep, --gap G, --tmlim S). Every disagreement is printed with its MPS file. A measurement, not a
# test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh" --bench
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DTVO_BUILD_BENCH=ON >/dev/null
cmake --build "$ROOT/build-bench" --target bench_random_mip_sweep -j"$(nproc)"
"$ROOT/build-bench/bench_random_mip_sweep" "$@"
