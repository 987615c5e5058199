#!/usr/bin/env bash
# Installs the Debian packages that libtarvo43 needs to build and test (and, with --bench, to
# benchmark). Idempotent: nothing is fetched when every package is present already.
set -euo pipefail
PACKAGES=(cmake g++ make pkg-config clang-format-19
  libboost-dev libboost-thread-dev libboost-iostreams-dev libboost-filesystem-dev
  libboost-serialization-dev libboost-system-dev libboost-chrono-dev libboost-random-dev
  libpoco-dev libpugixml-dev rapidjson-dev zlib1g-dev libgtest-dev)
# --bench adds the solvers the benchmarks compare against.
[[ "${1:-}" == "--bench" ]] && PACKAGES+=(coinor-clp glpk-utils)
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
