#!/usr/bin/env bash
# earndecomp-report on hand-made tables: the CSV holds the hand-computed decomposition, undefined
# shares are empty fields, nan replications are left out and counted, every SVG is well-formed XML
# and renders to PNG, and a bad command line or a missing file fails with a message.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
cd "$WORK"

# table FILE ROW...: a text table with one row of six values per argument ("y r1 r2 r3 r4 r5").
table() {
  local file="$1"; shift
  printf '%d\t6\n' "$#" >"$file"
  for row in "$@"; do printf '%s\t' $row >>"$file"; printf '\n' >>"$file"; done
}

# Women, 2000 to 2002. 2001 has no change from the base year in the fit nor in any replication:
# its shares are undefined, with no replication to use.
table results_noboot_2_.txt "2000 109 107 105 102 100" "2001 100 101 99 100 100" \
  "2002 120 115 110 105 100"
mkdir boot
table boot/intermediate_file_bootstrap2000.txt "2000 108 107 105 103 100" \
  "2000 108 106 104 102 100" "2000 nan 106 104 102 100" "2000 110 107 105 102 100" \
  "2000 112 108 106 101 100"
table boot/intermediate_file_bootstrap2001.txt "2001 100 101 99 100 100" "2001 100 100 100 100 100"
table boot/intermediate_file_bootstrap_males2000.txt "2000 1 1 1 1 1"

set +e
"$REPORT" --results results_noboot_2_.txt --bootstrap-dir boot --gender 2 --out-dir out >stdout.txt 2>stderr.txt
status=$?
set -e
check "report runs" test "$status" -eq 0
check "left-out nan replications are reported" \
  grep -q "2000: 1 of 5 replications hold nan" stdout.txt
for f in decomposition.csv decomposition.md levels.svg components.svg; do
  check "$f written" test -s "out/$f"
done

csv=out/decomposition.csv
check "CSV header" test "$(head -1 $csv)" = "year,quantity,estimate,se,ci_low,ci_high,replications"
check "14 rows per year" test "$(tail -n +2 $csv | wc -l)" -eq 42
check "every row has 7 fields" test "$(awk -F, 'NF != 7' $csv | wc -l)" -eq 0
check "no nan or inf in the CSV" test "$(grep -ci 'nan\|inf' $csv || true)" -eq 0
# 2000: point estimates from the results table; participation draws {1, 2, 3, 4} (nan row left out):
# se = sqrt(5/3), interval [1.075, 3.925].
row() { awk -F, -v y="$1" -v q="$2" '$1 == y && $2 == q' $csv; }
check "2000 participation" awk -F, -v r="$(row 2000 participation)" 'BEGIN {
  split(r, f, ","); se = sqrt(5 / 3);
  exit !(f[3] == 2 && (f[4] - se) ^ 2 < 1e-24 && f[5] == 1.075 && f[6] == 3.925 && f[7] == 4) }'
check "2000 wage structure share" awk -F, -v r="$(row 2000 wage_structure_share)" 'BEGIN {
  split(r, f, ","); exit !((f[3] - 1 / 3) ^ 2 < 1e-30 && f[7] == 4) }'
check "2001 zero total change" test "$(row 2001 total_change | cut -d, -f3)" = "0"
check "2001 shares are empty" test "$(row 2001 hours_share)" = "2001,hours_share,,,,,0"
check "2002 without bootstrap has empty inference" test "$(row 2002 composition)" = "2002,composition,5,,,,"

# The charts: well-formed XML that renders, for a few years, one year and fifty years.
table one.txt "1990 10 9 8 7 6"
awk 'BEGIN { print 50 "\t" 6; for (y = 1970; y < 2020; y++) {
  t = y - 1970; printf "%d\t%g\t%g\t%g\t%g\t%g\t\n", y, 100 + 2 * t, 100 + 1.5 * t, 100 + t, 100 + 0.3 * t, 100 } }' >fifty.txt
mkdir boot50
awk 'BEGIN { srand(3); for (y = 1970; y < 2020; y++) {
  f = "boot50/intermediate_file_bootstrap_males" y ".txt"; t = y - 1970; print 20 "\t" 6 > f
  for (k = 0; k < 20; k++) printf "%d\t%.15g\t%.15g\t%.15g\t%.15g\t%.15g\t\n", y,
    100 + 2 * t + rand(), 100 + 1.5 * t + rand(), 100 + t + rand(), 100 + 0.3 * t + rand(), 100 + rand() > f } }'
"$REPORT" --results one.txt --out-dir out1 >/dev/null
"$REPORT" --results fifty.txt --bootstrap-dir boot50 --gender 1 --out-dir out50 >/dev/null
for dir in out out1 out50; do
  for chart in levels components; do
    svg="$dir/$chart.svg"
    check "$svg is well-formed" xmllint --noout "$svg"
    check "$svg renders to PNG" rsvg-convert -o "$dir/$chart.png" "$svg"
    check "$dir/$chart.png is a PNG" test "$(head -c 4 "$dir/$chart.png" | tail -c 3)" = "PNG"
  done
done
check "fifty years: replications per year" test "$(awk -F, '$2 == "r1"' out50/decomposition.csv | cut -d, -f7 | sort -u)" = "20"
check "year ticks every 5 years" grep -q '>2015</text>' out50/levels.svg
check "no tick for an off-step year" test "$(grep -c '>2016</text>' out50/levels.svg)" -eq 0

# Command-line and input errors.
set +e
"$REPORT" --help >help.txt 2>&1; help_status=$?
"$REPORT" --bootstrap-dir boot >/dev/null 2>err1.txt; s1=$?
"$REPORT" --out-dir x >/dev/null 2>err2.txt; s2=$?
"$REPORT" --bootstrap-dir boot --gender 3 >/dev/null 2>err3.txt; s3=$?
printf '1\t5\n1990\t1\t2\t3\t4\t\n' >bad.txt
"$REPORT" --results bad.txt --out-dir bad >/dev/null 2>err4.txt; s4=$?
mkdir empty
"$REPORT" --bootstrap-dir empty --gender 1 --out-dir bad >/dev/null 2>err5.txt; s5=$?
"$REPORT" --results one.txt --out-dir one.txt/sub >/dev/null 2>err6.txt; s6=$?
set -e
check "--help succeeds and lists the options" \
  bash -c "test $help_status -eq 0 && grep -q -- --bootstrap-dir help.txt && grep -q -- --out-dir help.txt"
check "--bootstrap-dir needs --gender" bash -c "test $s1 -ne 0 && grep -q gender err1.txt"
check "an input is required" bash -c "test $s2 -ne 0 && grep -q -- --results err2.txt"
check "gender is 1 or 2" test "$s3" -ne 0
check "a table of 5 columns is an error" bash -c "test $s4 -eq 1 && grep -q 'bad.txt: expected 6 columns' err4.txt"
check "a folder without bootstrap files is an error" \
  bash -c "test $s5 -eq 1 && grep -q 'no bootstrap files intermediate_file_bootstrap_males' err5.txt"
check "an output folder that cannot be made is an error" \
  bash -c "test $s6 -eq 1 && grep -q 'Error: cannot write one.txt/sub' err6.txt"
check "nothing written after an error" test ! -e bad/decomposition.csv
finish
