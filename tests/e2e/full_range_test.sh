#!/usr/bin/env bash
# The default run: women, 1976 to 2019 against 1976, no bootstrap, on small generated tables
# (the values are not the point here, the layout of the run and of its results table is).
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1976 --last-year 2019 --rows 400 --seed 3 >/dev/null
cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"

run_group 2 -d "$data"
check "default run exits 0" test "$STATUS" -eq 0
check "one line per year" test "$(wc -l <"$OUT")" -eq 44
check "results header 44 x 6" test "$(head -1 results_noboot_2_.txt)" = "$(printf '44\t6')"
check "results rows start with the years 1976..2019 as whole numbers" \
  test "$(awk 'NR > 1 {printf "%s ", $1}' results_noboot_2_.txt)" = "$(seq -s ' ' 1976 2019) "
check "every results line ends with a tab" test "$(grep -c "	\$" results_noboot_2_.txt)" -eq 44
finish
