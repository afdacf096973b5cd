#!/usr/bin/env bash
# The settings that change the numbers are said where a reader sees the numbers. A run with
# -basecentring 1 says on standard error, at the start, that its counterfactuals are centred at
# the base year, and every output of its report says it (the notes to all tables, the tables'
# notes, the Markdown header, the charts' captions and footnotes, the CSV's note on the rows that
# rest on r2 to r4); a default run's report says nothing of it. The table of both genders names
# each run's weighting, PIT values, centring and order, and says where the two runs differ.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
data="$WORK/data/"
for g in 1 2; do
  "$GENERATE" --out "$data" --gender $g --first-year 1990 --last-year 1992 --rows 600 --seed 5 >/dev/null
done
cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
study=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990)
centring_note="Note: -basecentring 1: the counterfactuals are centred at the base year: each year row is re-centred at the base year's shares of column 14"
run_into centred 1 "${study[@]}" -gender 2 -basecentring 1
check "-basecentring 1: the estimator says so on standard error" grep -qF "$centring_note" "$ERR"
check "-basecentring 1: standard output keeps its lines of estimates" \
  test "$(grep -cvE '^199[12]	' centred/stdout.txt)" -eq 0
run_into women 1 "${study[@]}" -gender 2
check "a default run says nothing of the centring" sh -c "! grep -q basecentring '$ERR'"
run_into men 1 "${study[@]}" -gender 1
run_into men-integrated 1 "${study[@]}" -gender 1 -integrate 1

"$REPORT" --results centred/results_noboot_2_.txt --second-results men-integrated/results_noboot_1_.txt \
  --out-dir centred-report >/dev/null
"$REPORT" --results women/results_noboot_2_.txt --second-results men/results_noboot_1_.txt \
  --out-dir plain-report >/dev/null
r=centred-report
long="Centring: the counterfactuals are centred at the base year (-basecentring 1): each year row is re-centred at the base year's shares of column 14"
short="Counterfactuals centred at the base year (-basecentring 1): the year's rows are re-centred at the base year's shares, so r2 to r4 differ from the default ones."
check "the notes to all tables say what the centring means" grep -qF "$long" $r/notes_women.tex
check "the Markdown header says it" grep -qF -- "- $long" $r/decomposition_women.md
check "every LaTeX table of the components and levels keeps the short line" \
  test "$(grep -cF "$short" $r/decomposition_women.tex)" -eq "$(grep -c 'begin{table}' $r/decomposition_women.tex)"
for chart in levels_women components_women; do
  for file in $r/$chart.caption.txt $r/$chart.figure.tex; do
    check "$file says it" grep -qF "$short" "$file"
  done
  check "$chart: the chart's footnote says it" grep -qF "Counterfactuals centred at the base year" $r/$chart.svg
done
note="counterfactuals centred at the base year (-basecentring 1)"
check "the CSV notes r2 and the components, not r1 or the total change" \
  test "$(awk -F, -v n="$note" '$16 == n {print $2}' $r/decomposition_women.csv | sort -u | tr '\n' ' ')" = \
  "composition composition_share hours hours_distribution hours_share participation participation_share r2 r3 r4 wage_structure wage_structure_share "
check "a default run's outputs never mention the centring" \
  sh -c "! grep -rqi 'centred at the base\|basecentring' plain-report/*women*"
check "a default run's CSV keeps its fifteen columns" \
  test "$(head -1 plain-report/decomposition_women.csv | tr ',' '\n' | wc -l)" -eq 15

# The table of both genders: each run's settings, and the difference said plainly.
both=$r/decomposition_men_women.md
check "both genders: the men's run is named with its integrated PIT values" \
  grep -qF -- "- Men's run: weighting: survey weights: none; bootstrap weights: none; wage regression: weighted least squares with the row weights; PIT values: integrated; order of the chain: forward" $both
check "both genders: the women's run with its centring" \
  grep -qF -- "- Women's run: weighting: survey weights: none; bootstrap weights: none; wage regression: weighted least squares with the row weights; PIT values: drawn; centring: at the base year (-basecentring 1); order of the chain: forward" $both
difference="The two runs differ in the PIT values and the centring, settings that change the numbers: the genders' columns are not estimated alike, and comparing them may mislead."
check "both genders: the difference is said in the Markdown" grep -qF -- "- $difference" $both
check "both genders: and in the LaTeX notes" grep -qF "$difference" $r/decomposition_men_women.tex
check "both genders: the LaTeX names each run's PIT values" \
  grep -qF "Men's run: weighting: survey weights: none" $r/decomposition_men_women.tex
check "both genders of the same settings: no difference is said" \
  sh -c "! grep -q 'differ in' plain-report/decomposition_men_women.md plain-report/decomposition_men_women.tex"
check "both genders of the same settings: each run is named all the same" \
  grep -qF -- "- Men's run: weighting: survey weights: none; bootstrap weights: none; wage regression: weighted least squares with the row weights; PIT values: drawn; order of the chain: forward" plain-report/decomposition_men_women.md
finish
