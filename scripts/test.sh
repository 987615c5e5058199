#!/usr/bin/env bash
# Sets up, checks the formatting, builds (scripts/build.sh: the library, the host, the tests and
# the reference pages in build/) and runs the whole test suite. With --debug: the same in the
# unoptimized build with full debug information (build-debug/). With --sanitize: the same
# under ASan and UBSan, without the format check (the plain run makes it). With --tsan: the
# worker-thread tests under ThreadSanitizer, without the format check. TVO_SKIP_FORMAT=1 skips
# the format check. The plain run ends with the fuzz targets' smoke run when clang with libFuzzer
# is present.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
MODE="${1:-}"
"$ROOT/scripts/setup.sh"
if [[ "$MODE" != "--sanitize" && "$MODE" != "--tsan" && "${TVO_SKIP_FORMAT:-0}" != "1" ]]; then
  "$ROOT/scripts/format.sh" --check
fi
"$ROOT/scripts/build.sh" "$@"
if [[ "$MODE" == "--tsan" ]]; then
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "$ROOT/build-tsan" -R Workers -j"$(nproc)" --output-on-failure
  exit 0
fi
DIR="$ROOT/build"; [[ "$MODE" == "--sanitize" ]] && DIR="$ROOT/build-sanitize"
[[ "$MODE" == "--debug" ]] && DIR="$ROOT/build-debug"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$DIR" -j"$(nproc)" --output-on-failure
if [[ "$MODE" != "--sanitize" ]] && "$ROOT/scripts/fuzz.sh" --available 2>/dev/null; then
  "$ROOT/scripts/fuzz.sh" --smoke
fi
