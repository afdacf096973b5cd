#!/usr/bin/env bash
# Bad input ends the run before any estimate with a clear message, status 1 and no process left
# running; values the model folds into its base category are reported and the run goes on. Each
# faulty table is the smallest change of a good generated one, run in groups of 1 and 3 processes.
# ctest processors: 4
source "$(dirname "$0")/lib.sh"

good="$WORK/good/"
mkdir -p "$good"
"$GENERATE" --out "$good" --gender 2 --first-year 1990 --last-year 1991 --rows 1500 --seed 5 >/dev/null
base_name="data_1990_females_2020_MR_1.txt"
year_name="data_1991_females_2020_MR_1.txt"
cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"

# edit_year NAME AWK: a data folder whose 1991 table is the good one passed through AWK, which sees
# the header as line 1 and row r (counted from 1) as line r + 1; column j (from 0) is field $(j + 1).
edit_year() {
  local dir="$WORK/$1/"; mkdir -p "$dir"
  cp "$good/$base_name" "$dir/$base_name"
  awk -v OFS='\t' "$2" "$good/$year_name" >"$dir/$year_name"
  echo "$dir"
}

# Errors. name | awk program making the fault | expected text of the message (after the file name)
errors=(
  "nan_code3|NR == 8 {\$4 = \"nan\"} {print}|line 8 (row 7 of 1500): column 3 is nan: must be a finite number; no other row"
  "children|NR == 8 {\$7 = 21} {print}|line 8 (row 7 of 1500): column 6 is 21: the number of children must be from 0 to 20"
  "weeks|NR == 8 {\$10 = 53} {print}|line 8 (row 7 of 1500): column 9 is 53: weeks worked must be from 0 to 52"
  "weekly_hours|NR == 9 {\$11 = 999} {print}|line 9 (row 8 of 1500): column 10 is 999: weekly hours must be from 0 to 168"
  "negative_hours|NR == 8 {\$10 = -9; \$11 = 40} {print}|line 8 (row 7 of 1500): column 9 is -9: weeks worked"
  "wage|NR == 8 {\$17 = 1; \$13 = -1} {print}|line 8 (row 7 of 1500): column 12 is -1: the hourly wage, read where column 16 is positive"
  "wage_nan|NR == 8 {\$17 = 1; \$13 = \"nan\"} {print}|line 8 (row 7 of 1500): column 12 is nan"
  "inf_code14|NR == 8 {\$15 = \"inf\"} {print}|line 8 (row 7 of 1500): column 14 is inf: must be a finite number"
  "region_missing_code|NR > 1 {\$16 = -9} {print}|line 2 (row 1 of 1500): column 15 is -9: region codes must be whole numbers from 1 to 50; 1499 more rows break a rule"
  "region_zero|NR == 8 {\$16 = 0} {print}|line 8 (row 7 of 1500): column 15 is 0: region codes"
  "region_huge|NR == 8 {\$16 = 3e9} {print}|line 8 (row 7 of 1500): column 15 is 3000000000: region codes"
  "region_fraction|NR == 8 {\$16 = 2.5} {print}|line 8 (row 7 of 1500): column 15 is 2.5: region codes"
  "nan_switch|NR == 8 {\$17 = \"nan\"} {print}|line 8 (row 7 of 1500): column 16 is nan: must be a finite number"
  "inf_col17|NR == 8 {\$18 = \"-inf\"} {print}|line 8 (row 7 of 1500): column 17 is -inf: must be a finite number"
  "nan_col18|NR == 8 {\$19 = \"nan\"} {print}|line 8 (row 7 of 1500): column 18 is nan: must be a finite number"
  "experience|NR == 8 {\$20 = 81} {print}|line 8 (row 7 of 1500): column 19 is 81: experience must be from 0 to 80 years"
  "columns|NR == 1 {print \$1, 19; next} {NF = 19; print}|rows have 19 columns; at least 20 are needed"
  "truncated|NR < 100 {print}|expected 1500 x 20 numbers, found"
  "trailing_rows|NR == 1 {\$1 = 1400} {print}|expected 1400 x 20 numbers, found 30000"
  "not_a_number|NR == 3 {\$5 = \"abc\"} {print}|line 3: 'abc' is not a number"
  "escape_bytes|NR == 3 {\$5 = \"\\033[2J\\007\"} {print}|line 3: '\\x1b[2J\\x07' is not a number"
  "no_selected|NR > 1 {\$10 = 0} {print}|no row has column 9 > 0 and column 10 > 0"
  "no_threshold|NR > 1 && \$10 > 0 {\$10 = 1; \$11 = 50} {print}|the largest hours value is 0.5"
  "category_outside|NR > 1 && \$10 == 0 && !done {\$16 = 9; done = 1} {print}|the largest column-15 code 9 occurs only in rows outside the selected sample (largest there: 5)"
  "category_count|NR > 1 && \$16 == 5 {\$16 = 4} {print}|category count (largest column-15 code) 4 differs from 5"
  "few_selected|NR > 1 && \$10 > 0 && ++n > 70 {\$10 = 0; \$16 = 1} {print}|70 selected rows (column 9 > 0 and column 10 > 0) are fewer than the 80 regressors of the wage regression"
  "missing_code3|NR > 1 && \$4 == 6 {\$4 = 5} {print}|column 3 code 6 never occurs among the selected rows"
  "missing_region|NR > 1 && \$16 == 3 {\$16 = 2} {print}|column 15 code 3 never occurs among the selected rows"
)

# Warnings: the run goes on and its results are today's. name | awk program | expected text
warnings=(
  "code3_outside|NR == 8 {\$4 = 0} {print}|column 3 in 1 row (first: line 8, row 7, value 0): codes other than the whole numbers 1 to 6 fall into the base category"
  "education_outside|NR % 12 == 8 && NR < 30 {\$15 = 7} {print}|column 14 in 2 rows (first: line 8, row 7, value 7): codes other than the whole numbers 1 to 6"
  "switch_not_01|NR == 8 {\$17 = 2} {print}|column 16 in 1 row (first: line 8, row 7, value 2): values other than 0 and 1"
  "col17_not_01|NR == 8 {\$18 = 3} {print}|column 17 in 1 row (first: line 8, row 7, value 3): values other than 0 and 1"
  "col18_not_01|NR == 8 {\$19 = 0.5} {print}|column 18 in 1 row (first: line 8, row 7, value 0.5): values other than 0 and 1"
  "selected_without_wage|NR > 1 && \$10 > 0 && \$11 > 0 && !done {\$17 = 0; done = 1} {print}|column 16 in 1 row (first: line"
)
# start_case NAME NP DIR: runs the estimator on DIR in a group of NP in the background, in a
# working folder of its own; records its output, status and whether any process outlived the
# launcher. At most parallel_runs run at once (a group that ends with status 1 takes the launcher
# a few seconds to wind down).
max_runs="$(parallel_runs)"
start_case() {
  local run="$WORK/runs/$1-np$2"; mkdir -p "$run"
  while [ "$(jobs -rp | wc -l)" -ge "$max_runs" ]; do wait -n || true; done
  (
    cd "$run"
    set +e
    timeout -k 5 300 "$MPIEXEC" --oversubscribe -n "$2" "$PROGRAM" -d "$3" -startyear 1991 \
      -endyear 1991 -baseyear 1990 >out.txt 2>err.txt
    echo $? >status
    # Processes that are ending may take a moment to disappear after the launcher returns.
    echo yes >left
    for _ in $(seq 1 50); do
      if ! pgrep -f "^$PROGRAM -d $3" >/dev/null; then echo no >left; break; fi
      sleep 0.1
    done
  ) &
}

for entry in "${errors[@]}" "${warnings[@]}"; do
  IFS='|' read -r name program expected <<<"$entry"
  dir="$(edit_year "$name" "$program")"
  for np in 1 3; do start_case "$name" "$np" "$dir"; done
done
wait

for entry in "${errors[@]}"; do
  IFS='|' read -r name program expected <<<"$entry"
  for np in 1 3; do
    run="$WORK/runs/$name-np$np"
    check "$name (np=$np): exit status 1, not a hang" test "$(cat "$run/status")" -eq 1
    check "$name (np=$np): one message names the file and the fault" \
      test "$(grep -cF "Error: $WORK/$name/$year_name: $expected" "$run/err.txt")" -eq 1
    check "$name (np=$np): no estimate line" test ! -s "$run/out.txt"
    check "$name (np=$np): no results table" test ! -e "$run/results_noboot_2_.txt"
    check "$name (np=$np): no process left" test "$(cat "$run/left")" = no
  done
done
check "messages quote file content as printable text only" \
  bash -c "! grep -q $'\\033' '$WORK/runs/escape_bytes-np1/err.txt'"

for entry in "${warnings[@]}"; do
  IFS='|' read -r name program expected <<<"$entry"
  for np in 1 3; do
    run="$WORK/runs/$name-np$np"
    check "$name (np=$np): exit status 0" test "$(cat "$run/status")" -eq 0
    check "$name (np=$np): one warning names the file and the rule" \
      test "$(grep -cF "Warning: $WORK/$name/$year_name: $expected" "$run/err.txt")" -eq 1
    check "$name (np=$np): the year's line is printed" grep -q '^1991	' "$run/out.txt"
  done
done

# A FIFO in place of a table is refused at once instead of blocking the open for ever.
fifo="$WORK/fifo/"; mkdir -p "$fifo"; cp "$good/$base_name" "$fifo"; mkfifo "$fifo$year_name"
for np in 1 3; do
  run_group "$np" -d "$fifo" -startyear 1991 -endyear 1991 -baseyear 1990
  check "fifo (np=$np): status 1" test "$STATUS" -eq 1
  check "fifo (np=$np): named" grep -qF "$fifo$year_name: is a FIFO, not a regular file" "$ERR"
done

# Bad command lines: usage text, one line on standard error naming the option and the value,
# status 2. Settings that parse but cannot run say why the same way.
lines=(
  "-gender men|-gender 'men'" "-gender 0|-gender 0" "-startyear 1990x|-startyear '1990x'"
  "-startyear ''|-startyear ''" "-endyear 9999999999|-endyear '9999999999'"
  "-endyear 2147483647|-endyear 2147483647" "-bootstrap 2|-bootstrap 2" "-iter x|-iter 'x'"
  "-bootstrap 1 -iter 0|-iterations must be at least 1"
  "-startyear 1995 -endyear 1990|-startyear 1995 is after -endyear 1990"
  "-basecentring 1 -order 2|-basecentring 1 applies to the forward order only; it cannot be combined with -order 2"
)
for entry in "${lines[@]}"; do
  IFS='|' read -r args expected <<<"$entry"
  eval "run_group 2 -d \"\$good\" $args"
  check "command line '$args': status 2" test "$STATUS" -eq 2
  check "command line '$args': usage once on standard output" test "$(grep -c '^Usage: ' "$OUT")" -eq 1
  check "command line '$args': one line names the option and the value" \
    test "$(grep -cF -- ": $expected" "$ERR")" -eq 1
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
# In process groups the results table is written by the ordered results of world process 0.
run_group 3 -d "$good" -startyear 1991 -endyear 1991 -baseyear 1990 -groupsize 1
check "unwritable results table in groups: status 1" test "$STATUS" -eq 1
check "unwritable results table in groups: named" \
  grep -q '^Error: results_noboot_2_.txt: cannot be written' "$ERR"
check "unwritable results table in groups: no crash" sh -c "! grep -q 'bad_alloc\|Segmentation' '$ERR'"
rmdir results_noboot_2_.txt
mkdir -p record_folder/run_2.json
run_group 2 -d "$good" -startyear 1991 -endyear 1991 -baseyear 1990 -outdir record_folder
check "a folder where the run record belongs: status 1" test "$STATUS" -eq 1
check "a folder where the run record belongs: named as unwritable" \
  grep -q '^Error: record_folder/run_2.json: cannot be written' "$ERR"
mkdir -p intermediate_file_bootstrap1991.txt
run_group 3 -d "$good" -startyear 1991 -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 2
check "unwritable bootstrap file: status 1" test "$STATUS" -eq 1
check "unwritable bootstrap file: named" grep -q 'intermediate_file_bootstrap1991.txt' "$ERR"
rmdir intermediate_file_bootstrap1991.txt

finish
