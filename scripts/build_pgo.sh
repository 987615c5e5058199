#!/usr/bin/env bash
# Builds the library and the host (Release) with profile-guided optimization into DIR (default
# build-pgo/): an instrumented build solves the training models (scripts/pgo_train.sh), then the
# library is compiled again from the counts they left. Further arguments go to CMake, e.g.
# `bash scripts/build_pgo.sh build-bench -DTVO_BUILD_BENCH=ON` (then the benchmarks are built too).
# The solver's results are those of the plain Release build; only its speed differs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DIR="$ROOT/build-pgo"
if [[ $# -gt 0 && "$1" != -* ]]; then DIR="$(realpath -m "$1")"; shift; fi
PROFILE="$DIR/pgo-profile"
JOBS="$(nproc)"
TARGETS=(--target tarvo43 tarvo_host)
[[ " $* " == *" -DTVO_BUILD_BENCH=ON "* ]] && TARGETS=()
rm -rf "$PROFILE"
cmake -S "$ROOT" -B "$DIR" -DCMAKE_BUILD_TYPE=Release -DTVO_BUILD_TESTS=OFF -DTVO_PGO=GENERATE \
  -DTVO_PGO_DIR="$PROFILE" "$@" >/dev/null
cmake --build "$DIR" -j"$JOBS" --target tarvo43 tarvo_host
bash "$ROOT/scripts/pgo_train.sh" "$DIR/tarvo_host"
cmake -S "$ROOT" -B "$DIR" -DTVO_PGO=USE >/dev/null
cmake --build "$DIR" -j"$JOBS" "${TARGETS[@]}"
