#!/usr/bin/env bash
# The command-line host's conventions, case by case: exit code and the line it must print.
#   tarvo_host_test.sh HOST LP-MODEL LP-OPTIMUM
set -uo pipefail
HOST=$1 MODEL=$2 OPTIMUM=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0

# expect CODE PATTERN ARGS...: the host exits with CODE and its output (both streams) matches PATTERN.
expect() {
  local code=$1 pattern=$2 out got
  shift 2
  out=$("$HOST" "$@" 2>&1)
  got=$?
  if [[ $got != "$code" ]] || ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAIL: tarvo_host $* -> exit $got (expected $code, output matching '$pattern')"
    head -5 <<<"$out"
    failed=1
  fi
}

Q=(--param TvoPrmIntLogLevel=0)
expect 0 '^usage: tarvo_host' --help
expect 0 'exit codes' --help
expect 0 '^4\.3\.798$' --version
expect 2 'unknown option --no-such-flag' --no-such-flag "$MODEL"
expect 2 'option --write needs a value' "$MODEL" --write
expect 2 'no model file given'
expect 2 'unknown parameter TvoPrmIntLogLevl' "$MODEL" --param TvoPrmIntLogLevl=3
expect 2 'TvoPrmIntLogLevel needs an integer' "$MODEL" --param TvoPrmIntLogLevel=abc
expect 2 'TvoPrmIntLogLevel needs an integer' "$MODEL" --param TvoPrmIntLogLevel=
expect 2 'TvoPrmIntLogLevel needs an integer' "$MODEL" --param TvoPrmIntLogLevel=3x
expect 2 'TvoPrmDbOptTimeLimit needs a number' "$MODEL" --param TvoPrmDbOptTimeLimit=fast
expect 2 'unknown parameter TvoPrmDbNoSuch' "$MODEL" --param TvoPrmDbNoSuch=1
expect 0 'TvoPrmIntLogLevel is above' --help

# A library error: one line on standard error with the file and the meaning of the code. At the
# default log level the library's report and back-trace stay out of the log, while what a reader
# says about the faulty line stays in; above the default level the report is shown.
err=$("$HOST" "$WORK/no-such-file.mps" 2>&1 >"$WORK/out.txt")
got=$?
if [[ $got != 1 || $(wc -l <<<"$err") != 1 ]] ||
  ! grep -qE 'no-such-file\.mps: reading the problem failed: Tarvo could not find the specified file, please check the path\. \(code 7 TvoRetNoFile\)$' <<<"$err"; then
  echo "FAIL: missing file -> exit $got, error output: $err"
  failed=1
fi
grep -qE 'Back-trace|Tarvo returned' "$WORK/out.txt" && { echo "FAIL: report at the default log level"; failed=1; }
printf 'NAME BAD\nROWS\n N COST\nGARBAGE\n' >"$WORK/bad.mps"
expect 1 'bad\.mps: reading the problem failed: The read module could not read the specified MPS file' "$WORK/bad.mps"
expect 1 'syntax error in the mps file at line : 4' "$WORK/bad.mps"
out=$("$HOST" "$WORK/bad.mps" 2>/dev/null)
grep -qE 'Back-trace|Tarvo returned' <<<"$out" && { echo "FAIL: report at the default log level"; failed=1; }
expect 1 'Back-trace' --param TvoPrmIntLogLevel=6 "$WORK/bad.mps"

# A plain solve reaches the known optimum.
out=$("$HOST" "${Q[@]}" "$MODEL")
obj=$(awk -F': *' '/^Objective/ { print $2 }' <<<"$out")
awk -v g="$obj" -v e="$OPTIMUM" 'BEGIN { d = g - e; exit !(g != "" && d < 1e-6 && d > -1e-6) }' ||
  { echo "FAIL: objective '$obj', expected $OPTIMUM"; failed=1; }

# A solve stopped by a limit prints how it stopped and its status, writes the solution, succeeds.
expect 0 'Stopped early   : TvoRetSimIterLimit' "${Q[@]}" --param TvoPrmIntSimMaxIter=1 --sol "$WORK/a.sol" "$MODEL"
expect 0 'Solution status' "${Q[@]}" --param TvoPrmIntSimMaxIter=1 "$MODEL"
[[ -s $WORK/a.sol ]] || { echo "FAIL: no solution file after a stopped solve"; failed=1; }
expect 0 'Stopped early   : TvoRetTimeLimit' "${Q[@]}" --param TvoPrmDbOptTimeLimit=1e-9 "$MODEL"
expect 0 '^Solution status : TvoSolStat[A-Za-z]+ \([a-z ]+, stopped at the time limit\)$' "${Q[@]}" \
  --param TvoPrmDbOptTimeLimit=1e-9 "$MODEL"
expect 0 '^Solution status : TvoSolStatOpt \(optimal\)$' "${Q[@]}" "$MODEL"

# Conversion without a solve, of a model with integer columns: the written file reads back with the
# same counts and integer columns.
cat >"$WORK/mip.mps" <<'MPS'
NAME          SMALLMIP
ROWS
 N  COST
 L  CAP
 G  NEED
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X         COST         1.0   CAP          2.0
    X         NEED         1.0
    MARKER                 'MARKER'                 'INTEND'
    Y         COST         2.0   CAP          1.0
    Y         NEED         1.0
RHS
    RHS       CAP          9.0   NEED         2.5
BOUNDS
 UP BND       X            4.0
ENDATA
MPS
counts() { grep -oE '[0-9]+ cons [0-9]+ vars [0-9]+ non zeroes|General Integers *: *[0-9]+' <<<"$1" | head -3; }
read_mps=$("$HOST" --no-solve --write "$WORK/mip.lp" "$WORK/mip.mps" 2>&1) || { echo "FAIL: converting"; failed=1; }
grep -q 'Solution status' <<<"$read_mps" && { echo "FAIL: --no-solve solved"; failed=1; }
read_lp=$("$HOST" --no-solve "$WORK/mip.lp" 2>&1) || { echo "FAIL: reading the converted file"; failed=1; }
if [[ -z $(counts "$read_mps") || $(counts "$read_mps") != "$(counts "$read_lp")" ]]; then
  echo "FAIL: counts differ: '$(counts "$read_mps")' vs '$(counts "$read_lp")'"
  failed=1
fi

# The same program solved: x = 3 or x = 2, y = 0.5, objective 3; the MIP lines and the solution file.
out=$("$HOST" "${Q[@]}" --sol "$WORK/mip.sol" "$WORK/mip.mps" 2>&1)
obj=$(awk -F': *' '/^Objective/ { print $2 }' <<<"$out")
awk -v g="$obj" 'BEGIN { d = g - 3; exit !(g != "" && d < 1e-6 && d > -1e-6) }' ||
  { echo "FAIL: MIP objective '$obj', expected 3"; failed=1; }
for line in 'Solution status : TvoSolStatOpt' '^Best bound      : ' '^Gap             : ' '^Nodes           : [0-9]+$'; do
  grep -qE -- "$line" <<<"$out" || { echo "FAIL: no line '$line' after a MIP solve"; failed=1; }
done
[[ -s $WORK/mip.sol ]] || { echo "FAIL: no solution file after a MIP solve"; failed=1; }
exit $failed
