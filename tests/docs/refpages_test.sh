#!/usr/bin/env bash
# The generated reference pages name every member of the header's enumerations, and nothing else,
# and give each a meaning.
#   refpages_test.sh HEADER DOCS-DIR
set -uo pipefail
HEADER=$1 DOCS=$2
failed=0

# Members of the header's enumeration TYPE, without the Begin and End range markers.
members() {
  awk -v type="$1" '
    /typedef TVO_ENUM\(/ { inside = index($0, "TVO_ENUM(" type ")") > 0; next }
    inside && /^}/ { inside = 0 }
    inside && match($0, /^ *Tvo[A-Za-z0-9]+/) { name = substr($0, RSTART, RLENGTH); gsub(/ /, "", name)
      if (name !~ /(Begin|End)$/) print name }' "$HEADER" | sort -u
}
# Names in the first column of a page's tables whose name starts with PREFIX.
listed() { grep -oE "^\| \`$2[A-Za-z0-9]*\`" "$DOCS/$1" | tr -d '|` ' | sort -u; }
# The code column holds the name in the return-code page's second column.
listed_codes() { grep -oE "^\| [0-9]+ \| \`TvoRet[A-Za-z0-9]*\`" "$DOCS/return-codes.md" | awk '{ print $4 }' | tr -d '`' | sort -u; }

compare() {
  local what=$1 expected=$2 got=$3
  if [[ -z $expected || "$expected" != "$got" ]]; then
    echo "FAIL: $what differs from the header:"
    diff <(echo "$expected") <(echo "$got") | head -10
    failed=1
  fi
}
compare "parameters.md (integer)" "$(members TvoParamInt)" "$(listed parameters.md TvoPrmInt)"
compare "parameters.md (double)" "$(members TvoParamDb)" "$(listed parameters.md TvoPrmDb)"
compare "return-codes.md" "$(members TvoReturn)" "$(listed_codes)"
compare "information-items.md (integer)" "$(members TvoInfoInt)" "$(listed information-items.md TvoInfoInt)"
compare "information-items.md (double)" "$(members TvoInfoDb)" "$(listed information-items.md TvoInfoDb)"

# Every row of a page ends with a meaning that is not empty.
for page in parameters.md return-codes.md information-items.md; do
  empty=$(awk -F'|' '/^\| (`Tvo|[0-9]+ \| `Tvo)/ { cell = $(NF - 1); gsub(/ /, "", cell); if (cell == "") print $2 $3 }' \
    "$DOCS/$page")
  [[ -z $empty ]] || { echo "FAIL: $page rows without a meaning:"; head -5 <<<"$empty"; failed=1; }
done
exit $failed
