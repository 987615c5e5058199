#!/usr/bin/env bash
# Formats the C and C++ sources under src/ tests/ include/ examples/ bench/ by .clang-format.
# With --check: changes nothing and fails, listing the files, when any file differs from its
# formatted form.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CLANG_FORMAT="${CLANG_FORMAT:-clang-format-19}"
command -v "$CLANG_FORMAT" >/dev/null || { echo "format: $CLANG_FORMAT not found (scripts/setup.sh installs it)" >&2; exit 2; }
cd "$ROOT"
mapfile -d '' FILES < <(git ls-files -z --cached --others --exclude-standard -- \
  'src/*.c' 'src/*.cpp' 'src/*.h' 'src/*.ipp' 'tests/*.c' 'tests/*.cpp' 'tests/*.h' 'tests/*.ipp' \
  'include/*.h' 'examples/*.c' 'examples/*.cpp' 'examples/*.h' 'bench/*.cpp' 'bench/*.h')
if [[ "${1:-}" == "--check" ]]; then
  drift=()
  for f in "${FILES[@]}"; do
    [[ -f "$f" ]] || continue
    "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f" || drift+=("$f")
  done
  if ((${#drift[@]})); then
    printf 'format: not formatted: %s\n' "${drift[@]}" >&2
    echo "format: run scripts/format.sh to format them" >&2
    exit 1
  fi
  exit 0
fi
printf '%s\0' "${FILES[@]}" | xargs -0 -r -n 50 "$CLANG_FORMAT" --style=file -i
