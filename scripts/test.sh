#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. With --sanitize: the same under ASan and UBSan.
# Without it, and when clang with libFuzzer is present, the fuzz targets' smoke run follows.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" "$@"
DIR="$ROOT/build"; [[ "${1:-}" == "--sanitize" ]] && DIR="$ROOT/build-sanitize"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$DIR" -j"$(nproc)" --output-on-failure
if [[ "${1:-}" != "--sanitize" ]] && "$ROOT/scripts/fuzz.sh" --available 2>/dev/null; then
  "$ROOT/scripts/fuzz.sh" --smoke
fi
