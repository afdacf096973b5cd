#!/usr/bin/env bash
# The estimator end to end on generated survey tables: a year against itself, repeatability,
# process groups of 1 to 3, bootstrap files for both genders with the point estimates beside them,
# and the results-table layout.
# ctest processors: 3
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 2500 --seed 7 >/dev/null
"$GENERATE" --out "$data" --gender 1 --first-year 1991 --last-year 1991 --rows 2500 --seed 7 >/dev/null

cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"

# A year against itself: both sides see the same table, weights and draws.
run_group 2 -d "$data" -startyear 1990 -endyear 1990 -baseyear 1990
check "self comparison exits 0" test "$STATUS" -eq 0
check "self comparison: r1 = r2 = r3 = r4 = r5 on the printed line" \
  awk -F'\t' 'NF == 6 && $1 == 1990 && $2 == $3 && $3 == $4 && $4 == $5 && $5 == $6 && $2 > 0 {ok = 1} END {exit !ok}' "$OUT"
check "self comparison: r1 = ... = r5 in the results table" \
  awk -F'\t' 'NR == 2 && $2 == $3 && $3 == $4 && $4 == $5 && $5 == $6 {ok = 1} END {exit !ok}' results_noboot_2_.txt

# The same command twice: byte-identical output and results table; groups of 1, 2 and 3 finish.
for np in 1 2 3; do
  run_group "$np" -d "$data" -startyear 1990 -endyear 1992 -baseyear 1990
  check "np=$np exits 0" test "$STATUS" -eq 0
  cp "$OUT" "out_np$np.txt"; cp results_noboot_2_.txt "results_np$np.txt"
  check "np=$np prints one line per year" test "$(wc -l <"$OUT")" -eq 3
  check "np=$np results header" test "$(head -1 results_noboot_2_.txt)" = "$(printf '3\t6')"
done
run_group 2 -d "$data" -startyear 1990 -endyear 1992 -baseyear 1990
check "the same run twice gives the same output" cmp -s "$OUT" out_np2.txt
check "the same run twice gives the same results table" cmp -s results_noboot_2_.txt results_np2.txt

# Bootstrap: three lines, the per-year file with three rows, and the results table of the
# replication without draws, the same bytes as the run without bootstrap gives.
run_group 2 -d "$data" -startyear 1991 -endyear 1991 -baseyear 1990
cp results_noboot_2_.txt results_1991.txt
rm -f results_noboot_2_.txt
run_group 2 -d "$data" -startyear 1991 -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 3
check "bootstrap exits 0" test "$STATUS" -eq 0
check "bootstrap prints three lines for the year" test "$(grep -c '^1991	' "$OUT")" -eq 3
check "bootstrap file header is 3 x 6" test "$(head -1 intermediate_file_bootstrap1991.txt)" = "$(printf '3\t6')"
check "bootstrap file rows start with the year" \
  test "$(awk 'NR > 1 && $1 == 1991' intermediate_file_bootstrap1991.txt | wc -l)" -eq 3
check "bootstrap writes the point estimates as the results table" cmp -s results_noboot_2_.txt results_1991.txt
check "bootstrap replications differ" \
  test "$(awk 'NR > 1 {print $2}' intermediate_file_bootstrap1991.txt | sort -u | wc -l)" -eq 3

run_group 1 -d "$data" -gender 1 -startyear 1991 -endyear 1991 -baseyear 1991 -bootstrap 1 -iter 2
check "men's bootstrap file name" test -s intermediate_file_bootstrap_males1991.txt
check "men's bootstrap file header" test "$(head -1 intermediate_file_bootstrap_males1991.txt)" = "$(printf '2\t6')"

# A start year one after the end year: no year, an empty results table. (The folder holds the
# record of the bootstrap run above, which -resume 0 lets a new run discard.)
run_group 2 -d "$data" -startyear 1993 -endyear 1992 -baseyear 1990 -resume 0
check "empty range exits 0" test "$STATUS" -eq 0
check "empty range writes an empty results table" test "$(cat results_noboot_2_.txt)" = "$(printf '0\t6')"

# A year missing in the middle of the range: found before the first year, so no year is run.
mv "$data/data_1991_females_2020_MR_1.txt" "$WORK/hidden.txt"
rm -f results_noboot_2_.txt
run_group 2 -d "$data" -startyear 1990 -endyear 1992 -baseyear 1990
check "missing year exits 1" test "$STATUS" -eq 1
check "missing year names the full path" grep -q "File not found: ${data}data_1991_females_2020_MR_1.txt" "$ERR"
check "missing year: named once" test "$(grep -c 'File not found: ' "$ERR")" -eq 1
check "missing year: no estimate line" test ! -s "$OUT"
check "no results table after a missing year" test ! -e results_noboot_2_.txt
mv "$WORK/hidden.txt" "$data/data_1991_females_2020_MR_1.txt"

finish
