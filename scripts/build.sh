#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DIR="$ROOT/build"; EXTRA=()
if [[ "${1:-}" == "--sanitize" ]]; then DIR="$ROOT/build-sanitize"; EXTRA=(-DTVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug); fi
cmake -S "$ROOT" -B "$DIR" "${EXTRA[@]}" >/dev/null
cmake --build "$DIR" -j"$(nproc)"
