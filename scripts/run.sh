#!/usr/bin/env bash
# Sets up, builds the library, the host and the reference pages (optimized, without debug
# information, in build-release/; no test program) and solves a model with the host: the shipped
# afiro without arguments, else the arguments are the host's (a model file and options, see
# tarvo_host --help). The build says nothing unless it fails; then its whole output is shown.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
[[ -x $ROOT/build-release/tarvo_host ]] || echo "run: building build-release/ (a few minutes the first time)" >&2
BUILD_LOG=$(mktemp)
trap 'rm -f "$BUILD_LOG"' EXIT
if ! "$ROOT/scripts/build.sh" --release >"$BUILD_LOG" 2>&1; then
  cat "$BUILD_LOG" >&2
  echo "run: the build failed" >&2
  exit 1
fi
"$ROOT/build-release/tarvo_host" "${@:-$ROOT/examples/models/afiro.mps}"
