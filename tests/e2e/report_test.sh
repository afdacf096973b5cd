#!/usr/bin/env bash
# earndecomp-report on hand-made tables and run records: the CSV holds the hand-computed
# decomposition, undefined shares are empty fields, nan replications are left out and counted, too
# few replications give no interval (and the cell says why); the outputs carry the gender; a run
# record supplies gender, base year, weighting, flagged years and the places of the bootstrap files;
# the LaTeX tables compile (or at least nest), every SVG is well-formed XML and renders to PNG, every
# chart has its PDF and caption, and the figures compile;
# a failed output leaves the previous set whole; a bad command line exits 2.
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
"$REPORT" --results results_noboot_2_.txt --bootstrap-dir boot --gender 2 --interval percentile \
  --out-dir out >stdout.txt 2>stderr.txt
status=$?
set -e
check "report runs" test "$status" -eq 0
check "left-out nan replications are reported" \
  grep -q "2000: 1 of 5 replications hold nan" stdout.txt
for f in decomposition_women.csv decomposition_women.md decomposition_women.tex levels_women.svg \
  components_women.svg levels_women.caption.txt; do
  check "$f written" test -s "out/$f"
done
# Shares only where the total change is at least three standard errors from zero: 2000 (9 with a
# standard error of 1.9 from its four finite replications), not 2001 (no change at all) nor 2002
# (no replications).
check "the shares chart shows 2000, whose total is clear of zero" test -s out/shares_women.svg
check "and leaves out 2001 and 2002, whose totals have no standard error" \
  grep -q "Not shown: 2001–2002, whose total change has no standard error" out/shares_women.caption.txt

# Four or five replications a year: standard errors, but no intervals (20 are needed), and a note
# column that says so.
csv=out/decomposition_women.csv
check "CSV header" test "$(head -1 $csv)" = \
  "year,quantity,estimate,se,ci_low,ci_high,replications,gender,base_year,interval,flagged,bias,bias_ratio,bias_marked,unreliable,note"
check "15 rows per year" test "$(tail -n +2 $csv | wc -l)" -eq 45
check "every row has 16 fields" test "$(awk -F, 'NF != 16' $csv | wc -l)" -eq 0
check "no nan or inf in the CSV" test "$(grep -ci 'nan\|inf' $csv || true)" -eq 0
# 2000: point estimates from the results table; participation draws {1, 2, 3, 4} (nan row left out):
# se = sqrt(5/3), no interval from 4 replications.
row() { awk -F, -v y="$1" -v q="$2" '$1 == y && $2 == q' $csv; }
check "2000 participation" awk -F, -v r="$(row 2000 participation)" 'BEGIN {
  split(r, f, ","); se = sqrt(5 / 3);
  exit !(f[3] == 2 && (f[4] - se) ^ 2 < 1e-24 && f[5] == "" && f[6] == "" && f[7] == 4 &&
         f[16] == "no interval from 4 replications (20 needed)") }'
check "2000 wage structure share" awk -F, -v r="$(row 2000 wage_structure_share)" 'BEGIN {
  split(r, f, ","); exit !((f[3] - 1 / 3) ^ 2 < 1e-30 && f[7] == 4) }'
check "2001 zero total change" test "$(row 2001 total_change | cut -d, -f3)" = "0"
check "2001 shares are empty, and say why" test "$(row 2001 hours_share)" = \
  "2001,hours_share,,,,,0,2,,percentile,,,,,1,no standard error from 0 replications (2 needed); no interval from 0 replications (20 needed)"
# The bootstrap bias goes with the interval: none from 4 replications. Hours is the component the
# coverage suite finds unreliable.
check "2000 participation has no bias from 4 replications" \
  test "$(row 2000 participation | cut -d, -f12-15)" = ",,,0"
check "2000 hours is marked unreliable" test "$(row 2000 hours | cut -d, -f15)" = 1
check "r1 - r3 is reported" test "$(row 2002 hours_distribution | cut -d, -f1-4)" = "2002,hours_distribution,$(awk 'NR == 4 {print $2 - $4}' results_noboot_2_.txt),"
check "2002 without bootstrap has empty inference" \
  test "$(row 2002 composition)" = "2002,composition,5,,,,,2,,,,,,,0,"
md=out/decomposition_women.md
check "without a record the weighting is unknown" grep -q "Weighting: unknown (no run record" $md
check "the Markdown cell says why there is no interval" \
  grep -q "^| 2000 | 9 (1.91485) \*no interval from 4 replications (20 needed)\* |" $md
check "the Markdown notes give the minimums" grep -q "^- A standard error needs at least 2 replications and an interval at least 20" $md
check "the LaTeX interval cell is marked and the notes say why" bash -c "grep -q 'footnotesize n.i.}' out/decomposition_women.tex && grep -q 'n.i.: no interval (2000: no interval from 4 replications (20 needed)' out/decomposition_women.tex"
check "the charts say which years have no interval" grep -q "No interval where fewer than 20 replications: 2000, 2001" out/components_women.svg


# The charts: well-formed XML that renders, for a few years, one year and fifty years.
table one.txt "1990 10 9 8 7 6"
awk 'BEGIN { print 50 "\t" 6; for (y = 1970; y < 2020; y++) {
  t = y - 1970; printf "%d\t%g\t%g\t%g\t%g\t%g\t\n", y, 100 + 2 * t, 100 + 1.5 * t, 100 + t, 100 + 0.3 * t, 100 } }' >fifty.txt
mkdir boot50
awk 'BEGIN { srand(3); for (y = 1970; y < 2020; y++) {
  f = "boot50/intermediate_file_bootstrap_males" y ".txt"; t = y - 1970; print 20 "\t" 6 > f
  for (k = 0; k < 20; k++) printf "%d\t%.15g\t%.15g\t%.15g\t%.15g\t%.15g\t\n", y,
    100 + 2 * t + rand(), 100 + 1.5 * t + rand(), 100 + t + rand(), 100 + 0.3 * t + rand(), 100 + rand() > f } }'
"$REPORT" --results one.txt --out-dir out1 >out1.txt
"$REPORT" --results fifty.txt --bootstrap-dir boot50 --gender 1 --out-dir out50 \
  --distribution-year 1990 >/dev/null
# Without a gender (a table of another name, no --gender) the outputs keep their bare names.
for dir_suffix in out:_women out1: out50:_men; do
  dir="${dir_suffix%%:*}"; suffix="${dir_suffix#*:}"
  for stem in levels components shares distribution-1990; do
    chart="$stem$suffix"
    svg="$dir/$chart.svg"
    [ -e "$svg" ] || continue
    check "$svg is well-formed" xmllint --noout "$svg"
    check "$svg renders to PNG" rsvg-convert -o "$dir/$chart.png" "$svg"
    check "$dir/$chart.png is a PNG" test "$(head -c 4 "$dir/$chart.png" | tail -c 3)" = "PNG"
    check "$dir/$chart.pdf is a PDF" test "$(head -c 5 "$dir/$chart.pdf")" = "%PDF-"
    check "$dir/$chart.caption.txt is written" test -s "$dir/$chart.caption.txt"
    if command -v pdfinfo >/dev/null; then
      check "$dir/$chart.pdf has one page" bash -c "pdfinfo '$dir/$chart.pdf' | grep -q '^Pages: *1$'"
    fi
  done
done
for chart in levels components shares distribution-1990; do
  check "out50/${chart}_men.svg written" test -s "out50/${chart}_men.svg"
done
# Without bootstrap no total change has an interval that tells it from zero: no shares chart,
# and the report says so.
check "no shares chart without intervals" test ! -e out1/shares.svg
check "the missing shares chart is said" grep -q "^shares chart not written: " out1.txt
# Few years are points with error bars; many are lines over bands; each panel has one series.
check "fifty years: bands" grep -q 'class="band"' out50/components_men.svg
check "five panels of levels" test "$(grep -c '<g class="panel"' out50/levels_men.svg)" -eq 5
check "the unit is on the value axis" grep -q "hundreds of hours a year × hourly wage" out50/levels_men.svg
check "a histogram per component" test "$(grep -c '<g class="histogram"' out50/distribution-1990_men.svg)" -eq 5
check "the figure includes the gendered PDF, bounded by the text block" grep -q 'includegraphics\[width=\\linewidth,height=0.6\\textheight,keepaspectratio\]{levels_men.pdf}' out50/levels_men.figure.tex
# Without rsvg-convert on the path the charts are SVG only, and the report says so; a previous
# PDF, which would no longer match, is removed.
cp -r out50 nopdf
PATH=/nonexistent "$REPORT" --results fifty.txt --bootstrap-dir boot50 --gender 1 --out-dir nopdf >nopdf.txt
check "without rsvg-convert the SVG is written" test -s nopdf/levels_men.svg
check "without rsvg-convert no PDF is left" test ! -e nopdf/levels_men.pdf
check "without rsvg-convert the report says so" grep -q "^rsvg-convert not found" nopdf.txt
set +e
"$REPORT" --results fifty.txt --bootstrap-dir boot50 --gender 1 --distribution-year 1960 \
  --out-dir bad >/dev/null 2>err_dist.txt; s_dist=$?
set -e
check "a distribution year without replications (status 2)" \
  bash -c "test $s_dist -eq 2 && grep -q -- '--distribution-year 1960' err_dist.txt"
check "fifty years: replications per year" test "$(awk -F, '$2 == "r1"' out50/decomposition_men.csv | cut -d, -f7 | sort -u)" = "20"
check "twenty replications give intervals" \
  test "$(awk -F, '$2 == "r1" && $5 == ""' out50/decomposition_men.csv | wc -l)" -eq 0
check "fifty years: no note column" test "$(head -1 out50/decomposition_men.csv | tr ',' '\n' | wc -l)" -eq 15
check "year ticks every 5 years" grep -q '>2015</text>' out50/levels_men.svg
check "no tick for an off-step year" test "$(grep -c '>2016</text>' out50/levels_men.svg)" -eq 0

# The three interval kinds, from 20 replications: participation 2000 has the point estimate 2 and
# the draws {1, 2, 3, 4} five times each (mean 2.5, se sqrt(25/19)): percentile [1, 4], basic
# [2 * 2 - 4, 2 * 2 - 1], normal 2 -/+ 1.959963984540054 sqrt(25/19).
mkdir boot20
for k in 1 2 3 4 5; do
  printf '2000 108 107 105 103 100\n2000 108 106 104 102 100\n2000 110 107 105 102 100\n2000 112 108 106 101 100\n'
done | { printf '20\t6\n'; cat; } >boot20/intermediate_file_bootstrap2000.txt
for kind in percentile basic normal bias-corrected; do
  "$REPORT" --results results_noboot_2_.txt --bootstrap-dir boot20 --gender 2 --interval $kind --out-dir $kind >/dev/null
done
# Few years are points with error bars (of the year with 20 replications), not bands.
check "three years: error bars, no band" bash -c "grep -q 'class=\"error-bar\"' percentile/components_women.svg && ! grep -q 'class=\"band\"' percentile/components_women.svg"
check "percentile interval" awk -F, '$1 == 2000 && $2 == "participation" {
  found = 1; ok = $5 == 1 && $6 == 4 && $7 == 20 && $10 == "percentile" && NF == 15 }
  END { exit !(found && ok) }' percentile/decomposition_women.csv
check "basic interval" awk -F, '$1 == 2000 && $2 == "participation" {
  found = 1; ok = $5 == 0 && $6 == 3 && $10 == "basic" }
  END { exit !(found && ok) }' basic/decomposition_women.csv
check "normal interval" awk -F, '$1 == 2000 && $2 == "participation" {
  found = 1; h = 1.959963984540054 * sqrt(25 / 19); ok = ($5 - (2 - h)) ^ 2 < 1e-24 && ($6 - (2 + h)) ^ 2 < 1e-24 }
  END { exit !(found && ok) }' normal/decomposition_women.csv
# The bias-corrected interval (the default) moves the normal one by the bootstrap bias 0.5 the
# other way; the bias, its ratio 0.5 / sqrt(25/19) and its mark go with any kind of 20 or more.
check "bias-corrected interval, bias and mark" awk -F, '$1 == 2000 && $2 == "participation" {
  found = 1; se = sqrt(25 / 19); h = 1.959963984540054 * se
  ok = ($5 - (1.5 - h)) ^ 2 < 1e-24 && ($6 - (1.5 + h)) ^ 2 < 1e-24 && $10 == "bias-corrected" &&
       $12 == 0.5 && ($13 - 0.5 / se) ^ 2 < 1e-24 && $14 == 1 && $15 == 0 }
  END { exit !(found && ok) }' bias-corrected/decomposition_women.csv
check "the interval kind is named in the Markdown" grep -q "95% normal intervals" normal/decomposition_women.md
check "and in the charts" grep -q "95% normal intervals" normal/components_women.svg

# A study as the estimator lays it out with -outdir: a bootstrap run in study/boot whose record
# lists its bootstrap files in study/boot/files, names its results table, flags 2000, and gives
# the weighting. --bootstrap-dir alone finds all of it.
mkdir -p study/boot/files
cp results_noboot_2_.txt study/boot/
cp boot/intermediate_file_bootstrap2000.txt study/boot/files/b2000.txt
table study/boot/files/b2001.txt "2001 100 101 99 100 100" "2001 100 100 100 100 100" \
  "2001 100 101 99 100 100" "2001 100 100 100 100 100" "2001 101 100 100 100 100"
cat >study/boot/run_2.json <<'EOF'
{
  "format": "earndecomp-run-record",
  "format_version": 1,
  "program": { "name": "earndecomp", "version": "v9-test" },
  "settings": { "gender": 2, "start_year": 2000, "end_year": 2002, "base_year": 2001,
                "bootstrap": true, "iterations": 5 },
  "weighting": { "survey_weights": "column 23",
                 "bootstrap_weights": "exponential (-ln u), Bayesian bootstrap",
                 "wage_regression": "weighted least squares with the row weights" },
  "units": "mean modelled annual earnings: hundreds of hours a year times the hourly wage",
  "outputs": { "results": "results_noboot_2_.txt",
               "bootstrap": { "2000": "files/b2000.txt", "2001": "files/b2001.txt" } },
  "status": "finished",
  "years": [ { "year": 2000, "flagged": true,
               "flags": ["threshold logit 3 of the year side: iteration limit"] },
             { "year": 2001, "flagged": false,
               "bootstrap": { "replications": 5, "flagged_replications": 1 } } ]
}
EOF
set +e
"$REPORT" --bootstrap-dir study/boot --out-dir study/report >study.txt 2>&1
status=$?
set -e
check "a record-driven report runs" test "$status" -eq 0
csv=study/report/decomposition_women.csv
check "the record's results table and listed files are used" \
  test "$(row 2000 participation | cut -d, -f3,7-11)" = "2,4,2,2001,bias-corrected,1"
check "the base year row has zeros without intervals" \
  test "$(row 2001 participation)" = "2001,participation,0,,,,,2,2001,,0,,,,0,"
check "the base year row has no shares" test "$(row 2001 hours_share)" = "2001,hours_share,,,,,,2,2001,,0,,,,1,"
check "the flagged year is said on standard output" grep -q "2000: flagged in the run record" study.txt
md=study/report/decomposition_women.md
check "the Markdown header names the run" grep -q "^\*\*Women, base year 2001, 2000–2002\*\*" $md
check "the Markdown header gives the weighting" grep -q "survey weights: column 23" $md
check "the Markdown header gives the units" grep -q "hundreds of hours a year times the hourly wage" $md
check "the Markdown flags the year" grep -q "^| 2000 |.*| flagged |$" $md
check "the note on r1 - r2" grep -q "r1 - r2 is non-negative by construction" $md
check "flagged replications are noted" grep -q "^- 2001: 1 of 5 bootstrap replications had a fit" $md
for chart in levels components; do
  check "$chart.svg names the run in its title" \
    grep -q "<title>.*Women, base year 2001, 2000–2002</title>" study/report/${chart}_women.svg
  check "$chart.svg marks the flagged year" grep -q 'fill="#C00000"' study/report/${chart}_women.svg
done
"$REPORT" --record study/boot/run_2.json --out-dir study/again >/dev/null
check "--record alone finds the run's files" cmp study/report/decomposition_women.csv study/again/decomposition_women.csv

# The LaTeX tables: compiled with pdflatex when it is installed, else their environments must nest.
tex=study/report/decomposition_women.tex
check "LaTeX environments nest" awk '
  { line = $0
    while (match(line, /\\(begin|end)\{[a-z]+\}/)) {
      cmd = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
      name = cmd; sub(/^\\(begin|end)\{/, "", name); sub(/\}$/, "", name)
      if (cmd ~ /^\\begin/) stack[++depth] = name
      else if (depth == 0 || stack[depth--] != name) bad = 1 } }
  END { exit bad || depth != 0 }' $tex
check "LaTeX uses booktabs rules" grep -q '\\toprule' $tex
if command -v pdflatex >/dev/null; then
  mkdir latex
  printf '%s\n' '\documentclass{article}' '\usepackage{booktabs,longtable}' '\begin{document}' \
    '\input{../study/report/decomposition_women.tex}' '\end{document}' >latex/paper.tex
  check "the LaTeX tables compile" bash -c \
    "cd latex && pdflatex -interaction=nonstopmode -halt-on-error paper.tex >pdflatex.txt 2>&1 && test -s paper.pdf"
  printf '%s\n' '\documentclass{article}' '\usepackage{graphicx}' '\graphicspath{{../out50/}}' \
    '\begin{document}' '\input{../out50/components_men.figure.tex}' \
    '\input{../out50/distribution-1990_men.figure.tex}' '\end{document}' >latex/figures.tex
  check "the figures compile with their captions" bash -c \
    "cd latex && pdflatex -interaction=nonstopmode -halt-on-error figures.tex >figures.txt 2>&1 && test -s figures.pdf"
else
  echo "pdflatex not installed: the tables were only checked for balance"
fi

# Infinite values: counted apart from nan, written as inf, never an SVG coordinate.
mkdir inf
table inf/results_noboot_1_.txt "1990 inf 9 8 7 6" "1991 12 10 nan 8 6" "1992 14 12 10 8 6"
table inf/intermediate_file_bootstrap_males1990.txt "1990 inf 9 8 7 6" "1990 11 9 8 7 6" \
  "1990 10 9 8 7 6" "1990 12 9 8 7 6"
"$REPORT" --results inf/results_noboot_1_.txt --bootstrap-dir inf --out-dir inf/out >inf.txt
check "inf replications are counted as inf" grep -q "1990: 1 of 4 replications hold inf or -inf" inf.txt
check "no inf replication is called singular" test "$(grep -c 'nan (a singular' inf.txt || true)" -eq 0
check "an infinite level is written as inf" \
  test "$(awk -F, '$1 == 1990 && $2 == "r1"' inf/out/decomposition_men.csv | cut -d, -f3)" = "inf"
check "a nan level is written as nan" \
  test "$(awk -F, '$1 == 1991 && $2 == "r3"' inf/out/decomposition_men.csv | cut -d, -f3)" = "nan"
for chart in levels components shares; do
  check "no non-finite coordinate in $chart.svg" bash -c "! grep -qi 'nan\|inf' inf/out/${chart}_men.svg"
done

# All outputs are prepared before any is replaced: with levels.svg taken by a folder, the run
# fails and the previous outputs stay as they were, without temporary files left behind.
cp -r out1 kept
rm out1/levels.svg && mkdir out1/levels.svg
set +e
"$REPORT" --results one.txt --out-dir out1 >/dev/null 2>err_replace.txt; s_replace=$?
set -e
check "an output that cannot be replaced fails" \
  bash -c "test $s_replace -eq 1 && grep -q 'cannot write out1/levels.svg' err_replace.txt"
for f in decomposition.csv decomposition.md decomposition.tex components.svg components.pdf; do
  check "$f is the previous one" cmp out1/$f kept/$f
done
check "no temporary file is left" test "$(ls -A out1 | grep -c '^\.' || true)" -eq 0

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
"$REPORT" --results one.txt --interval bca >/dev/null 2>err7.txt; s7=$?
"$REPORT" --results one.txt --no-such-option >/dev/null 2>err8.txt; s8=$?
"$REPORT" --results missing.txt >/dev/null 2>err9.txt; s9=$?
printf '{"settings": {"gender": "two"}}' >badrecord.json
"$REPORT" --record badrecord.json --out-dir bad >/dev/null 2>err10.txt; s10=$?
set -e
check "--help succeeds and lists the options" \
  bash -c "test $help_status -eq 0 && grep -q -- --bootstrap-dir help.txt && grep -q -- --interval help.txt"
check "--bootstrap-dir without a record needs --gender (status 2)" \
  bash -c "test $s1 -eq 2 && grep -q gender err1.txt"
check "an input is required (status 2)" bash -c "test $s2 -eq 2 && grep -q -- --results err2.txt"
check "gender is 1 or 2 (status 2)" test "$s3" -eq 2
check "a table of 5 columns is an error" bash -c "test $s4 -eq 1 && grep -q 'bad.txt: expected 6 columns' err4.txt"
check "a folder without bootstrap files is an error" \
  bash -c "test $s5 -eq 1 && grep -q 'no bootstrap files intermediate_file_bootstrap_males' err5.txt"
check "an output folder that cannot be made is an error" \
  bash -c "test $s6 -eq 1 && grep -q 'Error: cannot write one.txt/sub' err6.txt"
check "an unknown interval kind (status 2)" bash -c "test $s7 -eq 2 && grep -q -- --interval err7.txt"
check "an unknown option (status 2)" test "$s8" -eq 2
check "a missing results table (status 2)" test "$s9" -eq 2
check "a malformed record names the file and the field" \
  bash -c "test $s10 -eq 1 && grep -q 'badrecord.json: settings.gender is not a whole number' err10.txt"
check "nothing written after an error" test -z "$(ls -A bad 2>/dev/null)"
finish
