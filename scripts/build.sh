#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize). With --tsan: a
# ThreadSanitizer build in build-tsan/ of the test program that holds the worker-thread tests only.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DIR="$ROOT/build"; EXTRA=(); TARGETS=()
if [[ "${1:-}" == "--sanitize" ]]; then DIR="$ROOT/build-sanitize"; EXTRA=(-DTVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug); fi
if [[ "${1:-}" == "--tsan" ]]; then
  DIR="$ROOT/build-tsan"; EXTRA=(-DTVO_TSAN=ON -DCMAKE_BUILD_TYPE=Debug); TARGETS=(--target test_mipdriver)
fi
cmake -S "$ROOT" -B "$DIR" "${EXTRA[@]}" >/dev/null
cmake --build "$DIR" -j"$(nproc)" "${TARGETS[@]}"
