#!/usr/bin/env bash
# Bad input ends the run with a clear message, a non-zero status and no process left waiting:
# each faulty table is made from a good generated one and run in groups of 1 and 3 processes.
source "$(dirname "$0")/lib.sh"

good="$WORK/good/"
mkdir -p "$good"
"$GENERATE" --out "$good" --gender 2 --first-year 1990 --last-year 1991 --rows 1500 --seed 5 >/dev/null
base_name="data_1990_females_2020_MR_1.txt"
year_name="data_1991_females_2020_MR_1.txt"
cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"

# edit_year NAME AWK: a data folder whose 1991 table is the good one passed through AWK, which sees
# the data rows with NR > 1 (columns numbered from 0 are fields $(j + 1)).
edit_year() {
  local dir="$WORK/$1/"; mkdir -p "$dir"
  cp "$good/$base_name" "$dir/$base_name"
  awk -v OFS='\t' "$2" "$good/$year_name" >"$dir/$year_name"
  echo "$dir"
}

# name | awk program making the fault | expected text on standard error
cases=(
  "columns|NR == 1 {print \$1, 19; next} {NF = 19; print}|rows have 19 columns; at least 20 are needed"
  "no_selected|NR > 1 {\$10 = 0} {print}|no row has column 9 > 0 and column 10 > 0"
  "negative_hours|NR == 8 {\$10 = -9; \$11 = 40} {print}|row 7 has hours -3.6"
  "no_threshold|NR > 1 && \$10 > 0 {\$10 = 1; \$11 = 50} {print}|the largest hours value is 0.5"
  "category_outside|NR > 1 && \$10 == 0 && !done {\$16 = 9; done = 1} {print}|largest column-15 code 9 occurs only in rows outside the selected sample"
  "category_too_large|NR > 1 && \$10 > 0 && \$11 > 0 && !done {\$16 = 3e9; done = 1} {print}|largest column-15 code 3000000000 is too large for a category count"
  "category_count|NR > 1 && \$16 == 5 {\$16 = 4} {print}|category count (largest column-15 code) 4 differs from 5"
  "truncated|NR < 100 {print}|expected 1500 x 20 numbers, found"
  "not_a_number|NR == 3 {\$5 = \"abc\"} {print}|'abc'"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name program expected <<<"$entry"
  dir="$(edit_year "$name" "$program")"
  for np in 1 3; do
    run_group "$np" -d "$dir" -startyear 1991 -endyear 1991 -baseyear 1990
    check "$name (np=$np): exit status 1, not a hang" test "$STATUS" -eq 1
    check "$name (np=$np): message names the file" grep -qF "$dir$year_name" "$ERR"
    check "$name (np=$np): message names the fault" grep -qF "$expected" "$ERR"
    check "$name (np=$np): no results table" test ! -e results_noboot_2_.txt
  done
done

# Settings that parse but cannot run: usage text, a line that says why, status 2.
for args in "-bootstrap 1 -iter 0" "-startyear 1995 -endyear 1990"; do
  run_group 2 -d "$good" $args
  check "settings '$args': status 2" test "$STATUS" -eq 2
  check "settings '$args': usage on standard output" grep -q '^Usage: ' "$OUT"
  check "settings '$args': one line on standard error says why" test "$(grep -c -- '-' "$ERR")" -ge 1
done
run_group 2 -gender
check "option without value: status 2" test "$STATUS" -eq 2
check "option without value: usage once" test "$(grep -c '^Usage: ' "$OUT")" -eq 1
run_group 2 --help
check "--help: status 0" test "$STATUS" -eq 0
check "--help: usage" grep -q '^Usage: ' "$OUT"

# Results that cannot be written: reported with the name, status 1, the group ends.
mkdir -p results_noboot_2_.txt
run_group 3 -d "$good" -startyear 1991 -endyear 1991 -baseyear 1990
check "unwritable results table: status 1" test "$STATUS" -eq 1
check "unwritable results table: named" grep -q 'results_noboot_2_.txt' "$ERR"
rmdir results_noboot_2_.txt
mkdir -p intermediate_file_bootstrap1991.txt
run_group 3 -d "$good" -startyear 1991 -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 2
check "unwritable bootstrap file: status 1" test "$STATUS" -eq 1
check "unwritable bootstrap file: named" grep -q 'intermediate_file_bootstrap1991.txt' "$ERR"
rmdir intermediate_file_bootstrap1991.txt

finish
