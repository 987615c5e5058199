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
expect 0 'Above TvoPrmIntLogLevel' --help

# A file that cannot be read or written: exactly one line on standard error that names the file,
# what could not be done and the system's reason (or what is wrong with the name), and exit 1.
# An input ends the run; an output is reported and the solve still runs.
mkdir -p "$WORK/dir.mps" "$WORK/dir.lp" "$WORK/locked"
cp "$MODEL" "$WORK/model.txt"
chmod 555 "$WORK/locked"
chmod 755 "$WORK"
# A folder without write permission stops everyone but root: root runs that case as nobody.
AS_USER=()
if [[ $(id -u) == 0 ]]; then
  command -v setpriv >/dev/null && AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# file_error SOLVES FILE PATTERN ARGS...: the one line 'tarvo_host: FILE: PATTERN'.
file_error() {
  local solves=$1 file=$2 pattern=$3 err got runner=()
  shift 3
  [[ $* == *locked* ]] && runner=("${AS_USER[@]}")
  err=$("${runner[@]}" "$HOST" "${Q[@]}" "$@" 2>&1 >"$WORK/stdout")
  got=$?
  if [[ $got != 1 || $(wc -l <<<"$err") != 1 ]] || ! grep -qF -- "tarvo_host: $file: $pattern" <<<"$err"; then
    echo "FAIL: tarvo_host $* -> exit $got (expected 1 and 'tarvo_host: $file: $pattern'), error output:"
    echo "$err"
    failed=1
  fi
  did="not solved"
  grep -q '^Solution status' "$WORK/stdout" && did=solves
  [[ $did == "$solves" ]] || { echo "FAIL: tarvo_host $*: $did, expected $solves"; failed=1; }
}
M=$MODEL W=$WORK
file_error "not solved" "$W/none.mps" 'cannot read the problem: No such file or directory' "$W/none.mps"
file_error "not solved" "$W/dir.mps" 'cannot read the problem: Is a directory' "$W/dir.mps"
file_error "not solved" "$W/model.txt" 'cannot read the problem: unsupported extension .txt (expected .lp, .mps or .net' "$W/model.txt"
file_error "not solved" "$W/model.txt/a.mps" 'cannot read the problem: Not a directory' "$W/model.txt/a.mps"
file_error "not solved" "$W/none.sol" 'cannot read the solution: No such file or directory' --readsol "$W/none.sol" "$M"
file_error "not solved" "$W/none.sol" 'cannot read the debug solution: No such file or directory' --debugsol "$W/none.sol" "$M"
file_error solves "$W/no/out.sol" 'cannot write the solution: No such file or directory' --sol "$W/no/out.sol" "$M"
file_error solves "$W/dir.lp" 'cannot write the problem: Is a directory' --write "$W/dir.lp" "$M"
file_error solves "$W/out.txt" 'cannot write the problem: unsupported extension .txt (expected .lp or .mps' --write "$W/out.txt" "$M"
file_error solves "$W/out" 'cannot write the solution: no extension (expected .sol' --sol "$W/out" "$M"
if [[ $(id -u) != 0 || ${#AS_USER[@]} != 0 ]]; then
  file_error solves "$W/locked/out.sol" 'cannot write the solution: Permission denied' --sol "$W/locked/out.sol" "$M"
  file_error solves "$W/locked/out.mps" 'cannot write the problem: Permission denied' --write "$W/locked/out.mps" "$M"
else
  echo "note: running as root without setpriv, the unwritable folder is not tried"
fi
for refused in "$W/out.txt" "$W/out" "$W/no" "$W/locked/out.sol" "$W/locked/out.mps"; do
  [[ -e $refused ]] && { echo "FAIL: refused output $refused was created"; failed=1; }
done

# A bad output is named before the solve starts, and the outputs that can be written still are.
out=$("$HOST" --write /nonexist/out.lp --sol "$W/good.sol" "$M" 2>&1)
got=$?
first_error=$(grep -n '^tarvo_host: /nonexist/out.lp: cannot write the problem: No such file or directory$' <<<"$out" | cut -d: -f1)
first_solve=$(grep -n 'Starting optimizer' <<<"$out" | head -1 | cut -d: -f1)
if [[ $got != 1 || -z $first_error || -z $first_solve || $first_error -gt $first_solve ]]; then
  echo "FAIL: bad --write -> exit $got (expected 1), error line at '$first_error', solve at '$first_solve'"
  failed=1
fi
grep -q 'varitem' "$W/good.sol" 2>/dev/null || { echo "FAIL: --sol not written beside a bad --write"; failed=1; }
rm -f "$W/good.sol"
"$HOST" "${Q[@]}" --write "$W/good.mps" --sol "$W/good.sol" "$M" >/dev/null 2>&1 ||
  { echo "FAIL: two good outputs"; failed=1; }
[[ -s $W/good.mps && -s $W/good.sol ]] || { echo "FAIL: the two outputs not written"; failed=1; }

# A library error: one line on standard error with the file and the meaning of the code. At the
# default log level the library's report and back-trace stay out of the log, while what a reader
# says about the faulty line stays in; above the default level the report is shown.
printf 'NAME BAD\nROWS\n N COST\nGARBAGE\n' >"$WORK/bad.mps"
err=$("$HOST" "$WORK/bad.mps" 2>&1 >"$WORK/out.txt")
[[ $? == 1 && $(wc -l <<<"$err") == 1 ]] && grep -qE 'bad\.mps: reading the problem failed: The read module could not read the specified MPS file.* \(code 11 TvoRetReadMpsFile\)$' <<<"$err" ||
  { echo "FAIL: bad MPS file, error output: $err"; failed=1; }
grep -qE 'Back-trace|Tarvo returned' "$WORK/out.txt" && { echo "FAIL: report at the default log level"; failed=1; }
expect 1 'syntax error in the mps file at line : 4' "$WORK/bad.mps"
out=$("$HOST" "$WORK/bad.mps" 2>/dev/null)
grep -qE 'Back-trace|Tarvo returned' <<<"$out" && { echo "FAIL: report at the default log level"; failed=1; }
expect 1 'Back-trace' --param TvoPrmIntLogLevel=6 "$WORK/bad.mps"

# The default log level prints the solver's log and the result, not the model's statistics, and
# ends with the iterations and the time, after what the writers log; a level above the default
# adds the statistics.
out=$("$HOST" --sol "$WORK/last.sol" "$MODEL" 2>&1)
lines=$(wc -l <<<"$out")
((lines <= 40)) || { echo "FAIL: $lines lines at the default log level"; failed=1; }
grep -q 'Analyze variable' <<<"$out" && { echo "FAIL: statistics at the default log level"; failed=1; }
[[ $(tail -2 <<<"$out") =~ ^Iterations\ +:\ [0-9]+$'\n'Solve\ time\ +:\ [0-9]+\.[0-9]{3}\ s$ ]] ||
  { echo "FAIL: the output does not end with the iterations and the time:"; tail -3 <<<"$out"; failed=1; }
expect 0 'Analyze variable' --param TvoPrmIntLogLevel=6 "$MODEL"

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
# The counts are among the model's statistics, printed above the default log level.
read_mps=$("$HOST" --no-solve --param TvoPrmIntLogLevel=6 --write "$WORK/mip.lp" "$WORK/mip.mps" 2>&1) || { echo "FAIL: converting"; failed=1; }
grep -q 'Solution status' <<<"$read_mps" && { echo "FAIL: --no-solve solved"; failed=1; }
read_lp=$("$HOST" --no-solve --param TvoPrmIntLogLevel=6 "$WORK/mip.lp" 2>&1) || { echo "FAIL: reading the converted file"; failed=1; }
if [[ -z $(counts "$read_mps") || $(counts "$read_mps") != "$(counts "$read_lp")" ]]; then
  echo "FAIL: counts differ: '$(counts "$read_mps")' vs '$(counts "$read_lp")'"
  failed=1
fi

# The same program solved: x = 3 or x = 2, y = 0.5, objective 3; the MIP lines and the solution file.
out=$("$HOST" "${Q[@]}" --sol "$WORK/mip.sol" "$WORK/mip.mps" 2>&1)
obj=$(awk -F': *' '/^Objective/ { print $2 }' <<<"$out")
awk -v g="$obj" 'BEGIN { d = g - 3; exit !(g != "" && d < 1e-6 && d > -1e-6) }' ||
  { echo "FAIL: MIP objective '$obj', expected 3"; failed=1; }
for line in 'Solution status : TvoSolStatOpt' '^Best bound      : ' '^Gap             : ' '^Nodes           : [0-9]+$' \
  '^Iterations      : [0-9]+$' '^Solve time      : [0-9.]+ s$'; do
  grep -qE -- "$line" <<<"$out" || { echo "FAIL: no line '$line' after a MIP solve"; failed=1; }
done
[[ -s $WORK/mip.sol ]] || { echo "FAIL: no solution file after a MIP solve"; failed=1; }

# An integer infeasible program (2 x = 3, x integer) has no bound to show.
cat >"$WORK/infeasible.mps" <<'MPS'
NAME          NOINTEGER
ROWS
 N  COST
 E  HALF
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X         COST         1.0   HALF         2.0
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       HALF         3.0
BOUNDS
 UP BND       X            4.0
ENDATA
MPS
out=$("$HOST" "${Q[@]}" "$WORK/infeasible.mps" 2>&1)
for line in 'Solution status : TvoSolStatIntInf' '^Best bound      : none$'; do
  grep -qE -- "$line" <<<"$out" || { echo "FAIL: no line '$line' for an integer infeasible program"; failed=1; }
done
exit $failed
