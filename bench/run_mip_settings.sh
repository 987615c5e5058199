#!/usr/bin/env bash
# Solves MIPs under the default settings and five switched-off settings (presolve, cuts, restarts,
# node presolve, node probing) and prints one line per run: status, objective, best bound, and
# whether the run's optimum or its bounds disagree with ../shared/data/known_optima.csv. With
# --debugsol each model runs with bench/mip/debugsol/<name>.sol (where present) as its debug
# solution, and a debug check that fires (a cut, reduction or fixing that cuts the solution off)
# is printed with the library's debug lines. A measurement with long runs, not a test.
#
# Usage: bench/run_mip_settings.sh [--debugsol] [--tmlim S] [--jobs N] [--answers FILE] [model ...]
# Without models: every MIP of ../shared/data/mip. --answers FILE takes the right answers from a
# table of `name,answer` lines instead (an objective, `infeasible`, or `verdict` where any verdict
# without an internal error is right): bench/mip/faults_answers.csv holds those of ../shared/data/faults.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DATA="${TVO_DATA_DIR:-$ROOT/../shared/data}"
HOST="${TVO_HOST:-$ROOT/build/tarvo_host}"
DEBUGSOL=0
TMLIM=120
JOBS=3
ANSWERS=""
MODELS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --debugsol) DEBUGSOL=1 ;;
        --tmlim) TMLIM="$2"; shift ;;
        --jobs) JOBS="$2"; shift ;;
        --answers) ANSWERS="$2"; shift ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) MODELS+=("$1") ;;
    esac
    shift
done
[ -x "$HOST" ] || { echo "build tarvo_host first ($HOST)" >&2; exit 2; }
[ ${#MODELS[@]} -gt 0 ] || MODELS=("$DATA"/mip/*.mps.gz)

SETTINGS=(
    "default:"
    "presolve-off:TvoPrmIntPresolve=0"
    "cuts-off:TvoPrmIntMipCuts=0"
    "restarts-off:TvoPrmIntMipMaxRestarts=0"
    "nodepresolve-off:TvoPrmIntMipLocalNodePresolve=0"
    "nodeprobing-off:TvoPrmIntMipLocalNodeProbing=0"
)
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

run_one() {
    local model="$1" setting="$2"
    local name label param log args=()
    name="$(basename "$model")"
    name="${name%.gz}"
    name="${name%.mps}"
    label="${setting%%:*}"
    param="${setting#*:}"
    log="$OUT/$name.$label.log"
    args=(--param "TvoPrmDbOptTimeLimit=$TMLIM")
    [ -n "$param" ] && args+=(--param "$param")
    if [ "$DEBUGSOL" = 1 ] && [ -f "$ROOT/bench/mip/debugsol/$name.sol" ]; then
        args+=(--debugsol "$ROOT/bench/mip/debugsol/$name.sol")
    fi
    "$HOST" "${args[@]}" "$model" >"$log" 2>&1
    local rc=$?
    local known status obj bound verdict
    if [ -n "$ANSWERS" ]; then
        known="$(grep "^$name," "$ANSWERS" | cut -d, -f2)"
    else
        known="$(grep "^mip[^,]*/$name.mps.gz," "$DATA/known_optima.csv" | cut -d, -f3)"
    fi
    status="$(sed -n 's/^Solution status : //p' "$log")"
    obj="$(sed -n 's/^Objective *: //p' "$log")"
    bound="$(sed -n 's/^Best bound *: //p' "$log")"
    verdict="$(awk -v k="$known" -v s="$status" -v o="$obj" -v b="$bound" -v rc="$rc" -v max="$(zcat -f "$model" | grep -A1 '^OBJSENSE' | grep -c 'MAX')" 'BEGIN {
        if (rc != 0) { print "ERROR"; exit }
        if (k == "") { print "no-known-optimum"; exit }
        if (k == "verdict") { print "ok"; exit }
        if (k == "infeasible") { print (s ~ /^TvoSolStat(Int)?Inf( |$)/ ? "ok" : (s ~ /^TvoSolStatIntFeas|^TvoSolStatOpt/ ? "WRONG-FEASIBLE" : "open")); exit }
        if (s ~ /^TvoSolStat(Int|Prim)Inf( |$)/) { print "WRONG-INFEASIBLE"; exit }
        tol = 1e-6 * (k < 0 ? -k : k) + 1e-6
        if (s ~ /^TvoSolStatOpt( |$)/) { d = o - k; if (d < 0) d = -d; print (d <= tol ? "ok" : "WRONG-OPTIMUM"); exit }
        m = max > 0 ? -1 : 1
        if (o != "" && m * (o - k) < -tol) { print "INCUMBENT-BEYOND-OPTIMUM"; exit }
        if (b != "" && b != "none" && m * (b - k) > tol) { print "BOUND-BEYOND-OPTIMUM"; exit }
        print "open" }')"
    printf '%-10s %-17s %-18s %-16s %-16s %s\n' "$name" "$label" "${status:-none}" "${obj:--}" \
        "${bound:--}" "$verdict" >"$log.line"
    if grep -q "violating\|Invalidating debug sol" "$log"; then
        grep "violating\|Invalidating debug sol\|-org :\|-slack :\|-debugsol" "$log" | head -5 | sed 's/^/    debug check: /' \
            >>"$log.line"
    fi
}
export -f run_one
export OUT TMLIM DEBUGSOL ROOT DATA HOST ANSWERS

for model in "${MODELS[@]}"; do
    for setting in "${SETTINGS[@]}"; do printf '%s\t%s\n' "$model" "$setting"; done
done | xargs -P "$JOBS" -d '\n' -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r m s <<<"{}"; run_one "$m" "$s"'

printf '%-10s %-17s %-18s %-16s %-16s %s\n' model setting status objective bound verdict
for model in "${MODELS[@]}"; do
    name="$(basename "$model")"
    name="${name%.gz}"
    name="${name%.mps}"
    for setting in "${SETTINGS[@]}"; do cat "$OUT/$name.${setting%%:*}.log.line" 2>/dev/null; done
done
