#!/usr/bin/env bash
# Survey weights and the weighted wage regression end to end: weights that are all one power of
# two change no bit of any output (only the weights' ratios matter, and scaling by 2 or 0.5 is
# exact), unequal weights do change the estimates, -wageweights 0 matters only with bootstrap,
# and bad weights end the run with a message naming the file, the line of the row and the column.
# ctest processors: 3
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1991 --rows 1200 --seed 5 >/dev/null
# Three weight columns after the model's 20: 2 everywhere (20), 0.5 everywhere (21) and 1, 2 or 3
# by row (22).
for f in "$data"/*.txt; do
  awk 'NR == 1 {print $1 "\t" ($2 + 3); next}
       {sub(/[ \t]+$/, ""); printf "%s\t2\t0.5\t%d\t\n", $0, 1 + NR % 3}' "$f" >"$f.new"
  mv "$f.new" "$f"
done
base_file="${data}data_1990_females_2020_MR_1.txt"

cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
range=(-d "$data" -startyear 1991 -endyear 1991 -baseyear 1990)


for mode in noboot boot; do
  extra=(); [ "$mode" = boot ] && extra=(-bootstrap 1 -iter 3)
  run_into "$mode-none" 2 "${range[@]}" "${extra[@]}"
  for column in 20 21; do
    run_into "$mode-w$column" 2 "${range[@]}" "${extra[@]}" -weights "$column"
    check "$mode: weights all $( [ $column = 20 ] && echo 2 || echo 0.5 ) give the same bytes as no weights" \
      diff -r -x 'run_*.json' "$mode-none" "$mode-w$column"
  done
done
check "the bootstrap run wrote its file" test -s boot-none/intermediate_file_bootstrap1991.txt

run_into noboot-w22 2 "${range[@]}" -weights 22
check "unequal weights change the estimates" \
  test "$(cut -f2 noboot-w22/stdout.txt)" != "$(cut -f2 noboot-none/stdout.txt)"

# Without bootstrap every weight is 1 and the regression's weights change nothing; with
# bootstrap the weighted regression (the default) and the unweighted one differ.
run_into noboot-ww0 2 "${range[@]}" -wageweights 0
check "-wageweights 0 without bootstrap: the same bytes" diff -r -x 'run_*.json' noboot-none noboot-ww0
run_into boot-ww0 2 "${range[@]}" -bootstrap 1 -iter 3 -wageweights 0
check "-wageweights 0 with bootstrap: other replications" \
  bash -c '! cmp -s boot-none/intermediate_file_bootstrap1991.txt boot-ww0/intermediate_file_bootstrap1991.txt'
check "the run record names the survey weights" grep -qF '"survey_weights": "column 21"' boot-w21/run_2.json
check "the run record names the unweighted regression" \
  grep -qF '"wage_regression": "unweighted (-wageweights 0)"' boot-ww0/run_2.json

# Bad weights in row 700 of the base-year table (line 702 of the file): status 1, one message
# naming the file, the line, the column and the value, no estimate, no process left waiting.
cp "$base_file" "$WORK/good.txt"
for np in 1 3; do
  for case in "0|0" "-1.5|-1.5" "nan|nan" "inf|inf"; do
    value="${case%|*}"; shown="${case#*|}"
    awk -v v="$value" 'NR == 702 {$21 = v} {print}' OFS='\t' "$WORK/good.txt" >"$base_file"
    run_group "$np" "${range[@]}" -weights 20
    check "np=$np weight $value: status 1" test "$STATUS" -eq 1
    check "np=$np weight $value: message names file, line, column and value" \
      grep -qF "Error: $base_file: line 702: column 20 (survey weight, -weights 20) is $shown; a survey weight must be finite and positive" "$ERR"
    check "np=$np weight $value: no estimate printed" test ! -s "$OUT"
  done
done
cp "$WORK/good.txt" "$base_file"
run_group 3 "${range[@]}" -weights 30
check "a weight column beyond the table: status 1" test "$STATUS" -eq 1
check "a weight column beyond the table: message" \
  grep -qF "Error: $base_file: -weights 30 names column 30, but the rows have 23 columns (0 to 22)" "$ERR"

# Columns the model reads cannot hold the weights: a bad command line.
run_group 1 "${range[@]}" -weights 19
check "-weights 19: status 2" test "$STATUS" -eq 2
check "-weights 19: message" grep -qF -- "-weights 19: columns 0 to 19 are read by the model" "$ERR"

finish
