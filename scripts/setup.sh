#!/usr/bin/env bash
# Installs the Debian packages that libtarvo43 needs to build and test (and, with --bench, to
# benchmark; with --fuzz, to build the fuzz targets). Idempotent: nothing is fetched when every
# package is present already.
set -euo pipefail
PACKAGES=(cmake g++ make pkg-config clang-format-19
  libboost-dev libboost-thread-dev libboost-iostreams-dev libboost-filesystem-dev
  libboost-serialization-dev
  libpoco-dev libpugixml-dev rapidjson-dev zlib1g-dev libgtest-dev)
for arg in "$@"; do
  case "$arg" in
    # the solvers the benchmarks compare against
    --bench) PACKAGES+=(coinor-clp coinor-cbc glpk-utils) ;;
    # clang with its libFuzzer and sanitizer runtimes (scripts/fuzz.sh)
    --fuzz) PACKAGES+=(clang libclang-rt-dev) ;;
  esac
done
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
