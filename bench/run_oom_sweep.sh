#!/usr/bin/env bash
# Out of memory at every counted allocation of p0033's solve with restarts and the nested
# heuristics' sub-MIPs, instead of the test suite's sample: each failing solve must answer 2 with
# the model cleared and its memory given back, and the next solve must reach the optimum.
#   bash bench/run_oom_sweep.sh [BUILD-DIR] [STRIDE] [FIRST]
# BUILD-DIR defaults to build/ (a build-sanitize/ directory adds the leak check at the end);
# STRIDE 1 (the default) fails every allocation, FIRST (default 1) is the first one failed.
# Takes long: some 111,000 solves of p0033, about three hours in the optimized build on one core
# (slices with STRIDE n and FIRST 1..n run side by side). A check, not a measurement of speed.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target test_optimize -j"$(nproc)"
TVO_OOM_MIP_STRIDE="${2:-1}" TVO_OOM_MIP_FIRST="${3:-1}" \
  "$BUILD/tests/test_optimize" --gtest_filter='OutOfMemoryMipTest.SampleOfASolveWithRestartAndSubMips'
