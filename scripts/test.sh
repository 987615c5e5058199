#!/usr/bin/env bash
# Sets up, checks the formatting, builds and runs the whole test suite. With --sanitize: the same
# under ASan and UBSan, without the format check (the plain run makes it). TVO_SKIP_FORMAT=1 skips
# the format check. The plain run ends with the fuzz targets' smoke run when clang with libFuzzer
# is present.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
if [[ "${1:-}" != "--sanitize" && "${TVO_SKIP_FORMAT:-0}" != "1" ]]; then
  "$ROOT/scripts/format.sh" --check
fi
"$ROOT/scripts/build.sh" "$@"
DIR="$ROOT/build"; [[ "${1:-}" == "--sanitize" ]] && DIR="$ROOT/build-sanitize"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$DIR" -j"$(nproc)" --output-on-failure
if [[ "${1:-}" != "--sanitize" ]] && "$ROOT/scripts/fuzz.sh" --available 2>/dev/null; then
  "$ROOT/scripts/fuzz.sh" --smoke
fi
