#!/usr/bin/env bash
# The training runs of the profile-guided build: HOST (an instrumented tarvo_host) solves the LPs
# and networks of ../shared/data and its MIPs to a node limit, or the shipped afiro alone where
# that folder is missing (a profile of the LP path only). bell5 is left out: it is the node
# throughput benchmark, so its figure comes from a profile that never saw it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HOST="$1"
DATA="${TVO_DATA_DIR:-$ROOT/../shared/data}"
export LD_LIBRARY_PATH="$(dirname "$HOST")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
solve() { "$HOST" "$@" >/dev/null 2>&1 || echo "pgo_train.sh: training run failed: $*" >&2; }
if [[ ! -d "$DATA/mip" ]]; then
  echo "pgo_train.sh: no $DATA/mip: training on the shipped LP only" >&2
  solve "$ROOT/examples/models/afiro.mps"
  exit 0
fi
shopt -s nullglob
for f in "$DATA"/lp/* "$DATA"/net/*; do solve "$f"; done
for f in "$DATA"/mip/*.mps.gz; do
  [[ "$(basename "$f")" == bell5.* ]] && continue
  solve "$f" --param TvoPrmIntMipMaxNodes=5000 --param TvoPrmDbOptTimeLimit=20
done
