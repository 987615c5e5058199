#!/usr/bin/env bash
# Sets up, builds the library and the host (optimized, without debug information, in
# build-release/; no test program) and solves a model with the host: the shipped afiro without
# arguments, else the arguments are the host's (a model file and options, see tarvo_host --help).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" --release
"$ROOT/build-release/tarvo_host" "${@:-$ROOT/examples/models/afiro.mps}"
