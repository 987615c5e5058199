#!/usr/bin/env bash
# The CPU cost of a clean build of everything (library, tests, host, examples, benchmarks) and where
# it goes: configures a fresh folder, builds it without ccache through a launcher that times every
# compile and link, then prints the totals by kind and the heaviest units.
#   bench/build/build_cost.sh [BUILD-DIR [JOBS [CMAKE-OPTIONS...]]]   (default build-cost, 8 jobs)
# CPU time (user + sys) is the figure to compare: other work on the machine changes the wall time.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
DIR="$(realpath -m "${1:-$ROOT/build-cost}")"; JOBS="${2:-8}"; shift $(($# > 2 ? 2 : $#))
rm -rf "$DIR"; mkdir -p "$DIR"
LAUNCH="$DIR/timed.sh" LOG="$DIR/units.log"
cat >"$LAUNCH" <<LAUNCHER
#!/usr/bin/env bash
out=""; prev=""
for a in "\$@"; do [[ "\$prev" == "-o" ]] && out="\$a"; prev="\$a"; done
exec /usr/bin/time -a -o "$LOG" -f "%U %S \$out" "\$@"
LAUNCHER
chmod +x "$LAUNCH"
cmake -S "$ROOT" -B "$DIR" -DTVO_BUILD_BENCH=ON "$@" -DCMAKE_CXX_COMPILER_LAUNCHER="$LAUNCH" \
  -DCMAKE_C_COMPILER_LAUNCHER="$LAUNCH" -DCMAKE_CXX_LINKER_LAUNCHER="$LAUNCH" -DCMAKE_C_LINKER_LAUNCHER="$LAUNCH" >/dev/null
CCACHE_DISABLE=1 /usr/bin/time -o "$DIR/total.txt" -f "%U %S %e" cmake --build "$DIR" -j"$JOBS" >/dev/null
read -r user sys wall <"$DIR/total.txt"
awk -v user="$user" -v sys="$sys" -v wall="$wall" '
  { t = $1 + $2; o = $3
    if (o ~ /tarvo_objects/) k = "library units"
    else if (o ~ /\.gch$/) k = "precompiled headers"
    else if (o ~ /tests\/|test_/ && o ~ /\.o$/) k = "test units"
    else if (o ~ /\.o$/) k = "other units"
    else k = "links and archives"
    sum[k] += t }
  END { printf "clean build: %.1f CPU-min (user %.0f s + sys %.0f s), wall %.0f s\n", (user + sys) / 60, user, sys, wall
        for (k in sum) printf "  %-20s %6.1f CPU-min\n", k, sum[k] / 60 }' "$LOG"
echo "heaviest units (CPU s):"
awk '{ printf "%7.1f %s\n", $1 + $2, $3 }' "$LOG" | sort -rn | head -15 | sed -e 's|CMakeFiles/||' -e 's|\.dir/|: |'
