#!/usr/bin/env bash
# Sets up, builds and runs the library's host program on a shipped example model.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
"$ROOT/build/tarvo_host" "${@:-$ROOT/examples/models/afiro.mps}"
