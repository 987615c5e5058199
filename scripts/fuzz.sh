#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (into build-fuzz/) and runs them.
#   scripts/fuzz.sh --available exits 0 when clang and its libFuzzer runtime are there
#   scripts/fuzz.sh --smoke     every target once over its seed corpus (seconds; part of test.sh)
#   scripts/fuzz.sh [minutes]   fuzzes every target, the minutes (default 10) shared among them;
#                               FUZZ_WORKERS targets run at a time (default 2)
# Inputs that crash are kept under build-fuzz/artifacts/<target>/; new corpus entries under
# build-fuzz/corpus/<target>/. Needs clang and the libFuzzer runtime (scripts/setup.sh --fuzz).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DIR="$ROOT/build-fuzz"
SEEDS="$DIR/fuzz-seeds"
DATA="$ROOT/../shared/data"
MODE="${1:-10}"
WORKERS="${FUZZ_WORKERS:-2}"
TARGETS=(lp mps dimacs sol strings roundtrip solve)

probe="$(mktemp -d)"
if ! command -v clang++ >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$probe/probe" 2>/dev/null; then
  rm -rf "$probe"
  echo "fuzz: clang++ with libFuzzer is missing (scripts/setup.sh --fuzz installs it)" >&2
  exit 2
fi
rm -rf "$probe"
[[ "$MODE" == "--available" ]] && exit 0
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Debug keeps the assertions; -O1 keeps the runs fast enough to explore.
cmake -S "$ROOT" -B "$DIR" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DTVO_SANITIZE=ON -DTVO_BUILD_TESTS=OFF -DTVO_BUILD_FUZZ=ON -DTVO_FUZZ_SEED_DIR="$SEEDS" \
  "${LAUNCHER[@]}" >/dev/null
cmake --build "$DIR" -j"${FUZZ_BUILD_JOBS:-6}" --target "${TARGETS[@]/#/fuzz_}"

# Seed folders from the shipped and shared models; the committed seeds of tests/fuzz/seeds come on
# top in every run. A text target's seed is the text behind its first byte: 0 for LP, 1 for MPS.
rm -rf "$SEEDS"
for t in "${TARGETS[@]}"; do mkdir -p "$SEEDS/$t"; done
add_mps() {  # name, text file
  cp "$2" "$SEEDS/mps/$1.mps"
  { printf '\001'; cat "$2"; } >"$SEEDS/strings/$1"
  { printf '\001'; cat "$2"; } >"$SEEDS/roundtrip/$1"
  { printf '\001'; cat "$2"; } >"$SEEDS/solve/$1"
}
for f in "$ROOT"/examples/models/*.mps; do add_mps "$(basename "$f" .mps)" "$f"; done
if [[ -d "$DATA" ]]; then
  tmp="$(mktemp)"
  for f in "$DATA"/lp/*.mps.gz "$DATA"/mip/*.mps.gz; do
    gzip -dc "$f" >"$tmp"
    # Small models only: the smoke run must take seconds.
    (($(stat -c %s "$tmp") <= 20000)) && add_mps "data_$(basename "$f" .mps.gz)" "$tmp"
  done
  rm -f "$tmp"
  [[ -f "$DATA/net/netgen_8_08a.net.gz" ]] && gzip -dc "$DATA/net/netgen_8_08a.net.gz" >"$SEEDS/dimacs/netgen_8_08a.net"
fi
for f in "$ROOT"/tests/fuzz/seeds/lp/*; do
  { printf '\000'; cat "$f"; } >"$SEEDS/strings/lp_$(basename "$f")"
  { printf '\000'; cat "$f"; } >"$SEEDS/roundtrip/lp_$(basename "$f")"
  { printf '\000'; cat "$f"; } >"$SEEDS/solve/lp_$(basename "$f")"
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [[ "$MODE" == "--smoke" ]]; then
  ctest --test-dir "$DIR" -j"$WORKERS" --output-on-failure
  exit
fi

seconds=$((MODE * 60 / ${#TARGETS[@]}))
((seconds > 0)) || seconds=1
failed=0
run_one() {
  local t="$1"
  mkdir -p "$DIR/corpus/$t" "$DIR/artifacts/$t"
  if "$DIR/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=60 -print_final_stats=1 \
      -artifact_prefix="$DIR/artifacts/$t/" "$DIR/corpus/$t" "$ROOT/tests/fuzz/seeds/$t" "$SEEDS/$t" \
      >"$DIR/fuzz_$t.log" 2>&1; then
    echo "fuzz $t: $(grep -h 'stat::number_of_executed_units' "$DIR/fuzz_$t.log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz $t: FAILED, see $DIR/fuzz_$t.log and $DIR/artifacts/$t/"
    return 1
  fi
}
echo "fuzz: ${#TARGETS[@]} targets, $seconds s each, $WORKERS at a time"
pids=()
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  pids+=($!)
  if ((${#pids[@]} >= WORKERS)); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
