#!/usr/bin/env bash
# The library opens the worker-thread plug-in from its own directory when a MIP search starts: a
# copy of the library without it still solves an LP, and a MIP fails with the reason on the log
# instead of running without its workers' queues.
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
out=$(LD_LIBRARY_PATH=$WORK "$HOST" "$WORK/small.lp" 2>&1)
code=$?
if [[ $code != 1 ]] || ! grep -q "The worker-thread plug-in $WORK/libtarvo43_threads.so could not be loaded" <<<"$out"; then
  echo "FAIL: the MIP without the plug-in -> exit $code"
  grep -iE "worker|error" <<<"$out" | head -5
  failed=1
fi
# With the plug-in beside the library the same model solves to its optimum, 1.
out=$("$HOST" "$WORK/small.lp" 2>&1) || failed=1
grep -qE '^Objective +: 1$' <<<"$out" || { echo "FAIL: the MIP with the plug-in: $(grep -i objective <<<"$out")"; failed=1; }
exit $failed
