#!/usr/bin/env bash
# Every relative link of the given Markdown files leads to a file or folder that is there, seen from
# the linking file's own folder. With --checkout the target must be part of the source tree (tracked
# or to be added, not ignored), as in a fresh checkout that was never built; without it, it must
# exist (an installed copy).
#   links_test.sh [--checkout] FILE.md...
set -uo pipefail
checkout=0
[[ ${1:-} == --checkout ]] && { checkout=1; shift; }
failed=0
for doc in "$@"; do
  [[ -f $doc ]] || { echo "FAIL: no $doc"; failed=1; continue; }
  dir=$(dirname "$doc")
  while IFS= read -r target; do
    target=${target%%#*}
    [[ -z $target || $target == *://* || $target == mailto:* ]] && continue
    if ((checkout)); then
      found=$(git -C "$dir" ls-files --cached --others --exclude-standard -- "$target" 2>/dev/null | head -1)
    else
      found=$([[ -e $dir/$target ]] && echo yes)
    fi
    [[ -n $found ]] || { echo "FAIL: $doc links $target, which is not there"; failed=1; }
  done < <(grep -oE '\]\([^)]+\)' "$doc" | sed -E 's/^\]\(//; s/\)$//; s/ .*//')
done
exit $failed
