#!/usr/bin/env bash
# The library opens the worker-thread plug-in from its own directory only when nodes run on pool
# threads. The search runs one worker on the calling thread, so a copy of the library without the
# plug-in solves an LP and a MIP alike, and so does a process that later has the plug-in beside it.
#   threads_plugin_test.sh HOST LIBRARY-DIR LP-MODEL
set -uo pipefail
HOST=$1 LIBDIR=$2 LP=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -P "$LIBDIR"/libtarvo43.so* "$WORK"/
cat >"$WORK/small.lp" <<'MODEL'
maximize
 obj: x + y
subject to
 c1: 2 x + 2 y <= 3
bounds
 0 <= x <= 1
 0 <= y <= 1
generals
 x y
end
MODEL
failed=0
out=$(LD_LIBRARY_PATH=$WORK "$HOST" "$LP" 2>&1) || { echo "FAIL: the LP did not solve: $out" | head -5; failed=1; }
# The MIP solves to its optimum, 1, without the plug-in and with it beside the library.
for libdir in "$WORK" "$LIBDIR"; do
  out=$(LD_LIBRARY_PATH=$libdir "$HOST" "$WORK/small.lp" 2>&1)
  code=$?
  if [[ $code != 0 ]] || ! grep -qE '^Objective +: 1$' <<<"$out"; then
    echo "FAIL: the MIP beside $libdir -> exit $code"
    grep -iE "objective|worker|error" <<<"$out" | head -5
    failed=1
  fi
done
exit $failed
