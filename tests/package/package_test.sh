#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds the C example against the installed
# package twice, through find_package and through pkg-config, and solves a model with each and with
# the installed command-line host.
#   package_test.sh BUILD-DIR EXAMPLE-SOURCE MODEL EXPECTED-OBJECTIVE
set -euo pipefail
BUILD=$1 SOURCE=$2 MODEL=$3 EXPECTED=$4
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PREFIX=$WORK/prefix

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
LIB=$(ls -d "$PREFIX"/lib*/libtarvo43.so)
[[ -L $LIB ]] || { echo "libtarvo43.so is not the SONAME link"; exit 1; }
# The plug-ins (the remote service's HTTP client, the search's worker threads) are opened from the
# library's own directory.
for plugin in libtarvo43_http.so libtarvo43_threads.so; do
  [[ -f $(dirname "$LIB")/$plugin ]] || { echo "plug-in $plugin not beside the library"; exit 1; }
done
[[ -f $PREFIX/include/tarvo.h && -f $PREFIX/include/tarvo_api.def ]] || { echo "headers missing"; exit 1; }
# The documentation with the reference pages beside it, its links leading to what is installed.
DOC=$PREFIX/share/doc/libtarvo43
for page in file-formats.md parameters.md return-codes.md information-items.md; do
  [[ -s $DOC/$page ]] || { echo "$DOC/$page missing"; exit 1; }
done
bash "$(dirname "$0")/../docs/links_test.sh" "$DOC"/*.md

# The objective a consumer printed, against the known optimum.
check() {
  local got
  got=$(awk '$1 == "objective" { print $2 }' <<<"$2")
  awk -v g="$got" -v e="$EXPECTED" 'BEGIN { d = g - e; if (g == "" || d > 1e-6 || d < -1e-6) exit 1 }' ||
    { echo "$1: objective '$got', expected $EXPECTED"; exit 1; }
}

cmake -S "$(dirname "$0")/consumer" -B "$WORK/cmake" -DCMAKE_PREFIX_PATH="$PREFIX" \
  -DTVO_CONSUMER_SOURCE="$SOURCE" >/dev/null
cmake --build "$WORK/cmake" >/dev/null
check find_package "$("$WORK/cmake/consumer" "$MODEL")"

PC_DIR=$(dirname "$LIB")/pkgconfig
[[ $(PKG_CONFIG_PATH=$PC_DIR pkg-config --modversion tarvo43) == "$(
  sed -n 's/^Version: //p' "$PC_DIR/tarvo43.pc")" ]]
# shellcheck disable=SC2046  # the flags are words
gcc -o "$WORK/pc" "$SOURCE" $(PKG_CONFIG_PATH=$PC_DIR pkg-config --cflags --libs tarvo43)
check pkg-config "$(LD_LIBRARY_PATH=$(dirname "$LIB") "$WORK/pc" "$MODEL")"

# The command-line host comes with the library and finds it from where it is installed.
"$PREFIX/bin/tarvo_host" --help | grep -q -- '--param' || { echo "bin/tarvo_host missing or without its options"; exit 1; }
check tarvo_host "$("$PREFIX/bin/tarvo_host" --param TvoPrmIntLogLevel=0 "$MODEL" |
  awk -F': *' '/^Objective/ { print "objective", $2 }')"
echo "installed package builds and solves through find_package, pkg-config and bin/tarvo_host"
