#!/usr/bin/env bash
# The C example on a MIP with a time limit: a stop at the limit leaves a usable solution, so the
# run prints the status, the objective, the bound and the gap, and exits 0.
#   solve_c_test.sh SOLVE MIP-MODEL SECONDS
set -uo pipefail
SOLVE=$1 MODEL=$2 SECONDS_LIMIT=$3
out=$("$SOLVE" "$MODEL" "$SECONDS_LIMIT")
code=$?
failed=0
[[ $code == 0 ]] || { echo "FAIL: exit $code"; failed=1; }
for line in '^status +TvoSolStat(IntFeas|Opt)$' '^objective -?[0-9.e+]+$' '^bound +-?[0-9.e+]+$' '^gap +[0-9.e+-]+ %$' \
  '^[A-Za-z][^ ]* = '; do
  grep -qE -- "$line" <<<"$out" || { echo "FAIL: no line '$line'"; failed=1; }
done
((failed)) && head -8 <<<"$out"
exit $failed
