#!/usr/bin/env bash
# Configures and builds one of the build folders:
#   (no flag)   build/: the developer build (RelWithDebInfo: optimized, with line tables) of the
#               library, the host, the tests and the reference pages; scripts/test.sh runs it
#   --release   build-release/: the library, the host and the reference pages only (what
#               `cmake --install build-release` installs), optimized without debug information
#               (Release); scripts/run.sh runs it
#   --debug     build-debug/: everything unoptimized with full debug information (Debug)
#   --sanitize  build-sanitize/: everything under ASan and UBSan (Debug)
#   --tsan      build-tsan/: the test program of the worker-thread tests under ThreadSanitizer
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DIR="$ROOT/build"; EXTRA=(); TARGETS=()
case "${1:-}" in
  --release) DIR="$ROOT/build-release"; EXTRA=(-DCMAKE_BUILD_TYPE=Release -DTVO_BUILD_TESTS=OFF)
    TARGETS=(--target tarvo43 tarvo_host tarvo_docs) ;;
  --debug) DIR="$ROOT/build-debug"; EXTRA=(-DCMAKE_BUILD_TYPE=Debug) ;;
  --sanitize) DIR="$ROOT/build-sanitize"; EXTRA=(-DTVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  --tsan) DIR="$ROOT/build-tsan"; EXTRA=(-DTVO_TSAN=ON -DCMAKE_BUILD_TYPE=Debug); TARGETS=(--target test_mipdriver) ;;
esac
JOBS="$(nproc)"
if [[ "${1:-}" == "--sanitize" ]]; then
  # A sanitized test program's link holds about 2.5 GB: as many links at once as memory allows.
  MEM_GB=$(awk '/MemTotal/ {print int($2 / 1048576)}' /proc/meminfo)
  BY_MEM=$((MEM_GB / 3 > 1 ? MEM_GB / 3 : 1))
  ((BY_MEM < JOBS)) && JOBS=$BY_MEM
fi
cmake -S "$ROOT" -B "$DIR" "${EXTRA[@]}" >/dev/null
cmake --build "$DIR" -j"$JOBS" "${TARGETS[@]}"
