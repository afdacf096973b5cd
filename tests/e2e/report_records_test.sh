#!/usr/bin/env bash
# earndecomp-report takes only what one run record describes, on real runs of the estimator: two
# bootstrap runs of the same settings and different seeds pool into one table (the union of their
# replications, with the union's standard errors); runs that differ in anything else, or share
# the seed, are refused by name; a point run's record that replaced a bootstrap run's is not
# joined with the old bootstrap files; a record that is not finished is refused, or reported
# marked as unfinished with "k of R" replications; a bootstrap file is taken only as its record
# counts it; a year without a point estimate gets none (never the bootstrap mean); the genders'
# reports share a folder. And the report's hardening: a FIFO as record, 64-bit numbers in a
# record, record texts that would break an output's syntax.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
cd "$WORK"

"$GENERATE" --out data --gender 2 --first-year 1976 --last-year 1977 --rows 400 --seed 3 >/dev/null
estimate() {  # estimate NP ARGS...: a run of 1977 against 1976 for women
  local np="$1"; shift
  OUT=/dev/null ERR=/dev/null
  run_group "$np" -d data/ -gender 2 -startyear 1977 -endyear 1977 -baseyear 1976 "$@"
  check "estimator run $*" test "$STATUS" -eq 0
}
estimate 2 -bootstrap 1 -iterations 8 -outdir A
estimate 2 -bootstrap 1 -iterations 12 -seed 77 -outdir B
estimate 1 -outdir P

# report ARGS...: status in $s, standard error in err.txt.
report() { set +e; "$REPORT" "$@" >out.txt 2>err.txt; s=$?; set -e; }
refused() {  # refused WHAT TEXT: the last report failed with status 1 and said TEXT
  if test "$s" -eq 1 && grep -qF -- "$2" err.txt; then echo "ok: $1"; else fail "$1: $(cat err.txt)"; fi
}
csv_row() { awk -F, -v y="$2" -v q="$3" '$1 == y && $2 == q' "$1"; }

# Pooling: 8 + 12 replications are one table of 20, equal to a run whose files hold the union.
report --bootstrap-dir A --pool B --out-dir pooled
check "the pooled report runs" test "$s" -eq 0
mkdir U
cp A/results_noboot_2_.txt U/
for f in A/intermediate_file_bootstrap1977.txt; do
  { printf '20\t6\n'; tail -n +2 A/intermediate_file_bootstrap1977.txt
    tail -n +2 B/intermediate_file_bootstrap1977.txt; } >U/intermediate_file_bootstrap1977.txt
done
jq --arg d "$(sha256sum U/intermediate_file_bootstrap1977.txt | cut -c1-64)" \
  '.settings.iterations = 20 | .years[0].bootstrap.replications = 20 | .years[0].bootstrap.bootstrap_file_sha256 = $d' \
  A/run_2.json >U/run_2.json
report --bootstrap-dir U --out-dir union
check "the union report runs" test "$s" -eq 0
check "pooled = union of the folders' files" \
  cmp <(cut -d, -f1-10 pooled/decomposition_women.csv) <(cut -d, -f1-10 union/decomposition_women.csv)
check "20 replications pooled" test "$(csv_row pooled/decomposition_women.csv 1977 r1 | cut -d, -f7)" = 20
check "the pooled SE is the SD of the 20 replications" awk -v se="$(csv_row pooled/decomposition_women.csv 1977 r1 | cut -d, -f4)" '
  FNR > 1 { x[++n] = $2; sum += $2 }
  END { m = sum / n; for (i = 1; i <= n; i++) ss += (x[i] - m) ^ 2; sd = sqrt(ss / (n - 1))
        exit !(n == 20 && (se - sd) ^ 2 < 1e-20 * sd ^ 2) }' \
  A/intermediate_file_bootstrap1977.txt B/intermediate_file_bootstrap1977.txt
check "pooled: intervals from 20 replications" test -n "$(csv_row pooled/decomposition_women.csv 1977 r1 | cut -d, -f5)"
report --bootstrap-dir A --out-dir alone
check "alone, 8 replications give no interval, and say why" \
  test "$(csv_row alone/decomposition_women.csv 1977 r1 | cut -d, -f5,16)" = ",no interval from 8 replications (20 needed)"
check "the pooled Markdown names both records" grep -q "Pooled with the replications of: \`B/run_2.json\`" pooled/decomposition_women.md
check "the pooled Markdown counts 20 of 20" grep -q "^| 1977 |.*| 20 of 20 |" pooled/decomposition_women.md

cp -r B Bsame && jq '.settings.seed = 5489' B/run_2.json >Bsame/run_2.json
report --bootstrap-dir A --pool Bsame --out-dir x
refused "the same seed is refused" "record the same seed 5489: their replications are the same draws"
cp -r B Bgroup && jq '.settings.group_size = 1' B/run_2.json >Bgroup/run_2.json
report --bootstrap-dir A --pool Bgroup --out-dir x
refused "another group size is refused by name" "describe bootstrap runs of different settings (group size 2 and 1)"
cp -r B Bweights && jq '.settings.wage_weights = false' B/run_2.json >Bweights/run_2.json
report --bootstrap-dir A --pool Bweights --out-dir x
refused "another weighting is refused by name" "(wage regression weighted and unweighted)"
cp -r B Border && jq '.settings.order = 2' B/run_2.json >Border/run_2.json
report --bootstrap-dir A --pool Border --out-dir x
refused "another order of the chain is refused by name" "(order of the chain forward and reverse)"
report --bootstrap-dir A --pool A --out-dir x
check "a folder pooled with itself (status 2)" bash -c "test $s -eq 2 && grep -q 'already in the report' err.txt"

# Files of runs that no single record describes.
report --results P/results_noboot_2_.txt --bootstrap-dir A --out-dir x
refused "a point run of another group size is not joined" "A/run_2.json and P/run_2.json describe runs whose estimates differ (group size 2 and 1)"
estimate 2 -outdir P2 -order 2
report --results P2/results_noboot_2_.txt --bootstrap-dir A --out-dir x
refused "a point run of the reverse order is not joined" "A/run_2.json and P2/run_2.json describe runs whose estimates differ (order of the chain forward and reverse)"
# The estimator refuses a point run into a bootstrap folder unless told to start afresh
# (-resume 0), which leaves the old bootstrap files beside the new point run's record.
cp -r A AP
estimate 1 -outdir AP -resume 0
report --bootstrap-dir AP --out-dir x
refused "a point run's record over a bootstrap folder: its old files are refused" \
  "AP/run_2.json lists no bootstrap files (it describes a run without bootstrap), so the bootstrap files in AP (intermediate_file_bootstrap1977.txt) are not the run's it describes"
cp P/results_noboot_2_.txt results_noboot_1_.txt
report --results results_noboot_1_.txt --bootstrap-dir A --gender 2 --out-dir x
refused "the other gender's results table is refused" "results_noboot_1_.txt: the results table of men (by its name), but the report is of women"
check "nothing written after a refusal" test ! -e x

# An unfinished run: refused, or reported marked as unfinished, with k of R.
cp -r A R
head -n 6 A/intermediate_file_bootstrap1977.txt | sed '1s/^8/5/' >R/intermediate_file_bootstrap1977.txt
# Of a run killed after its fifth replication: the digest is of the file of those five.
jq --arg d "$(head -n 6 A/intermediate_file_bootstrap1977.txt | sed '1s/^8/5/' | sha256sum | cut -c1-64)" \
  --arg c "$(head -n 6 A/wage_coefficients_bootstrap1977.txt | sed '1s/^8/5/' | sha256sum | cut -c1-64)" \
  '.status = "running" | .years[0].bootstrap.replications = 5 | .years[0].bootstrap.bootstrap_file_sha256 = $d
   | .years[0].bootstrap.coefficient_file_sha256 = $c' \
  A/run_2.json >R/run_2.json
report --bootstrap-dir R --out-dir running
refused "an unfinished run is refused" 'R/run_2.json: the run is not finished (status "running": still running, or stopped without a word); replications on file: 1977: 5 of 8. Finish it (-resume 1), or give --unfinished'
report --bootstrap-dir R --unfinished --out-dir running
check "--unfinished reports it" test "$s" -eq 0
check "--unfinished warns on standard error" grep -q '^Warning: R/run_2.json: the run is not finished' err.txt
check "the CSV rows are marked" test "$(csv_row running/decomposition_women.csv 1977 r1 | cut -d, -f16)" = \
  "run not finished: status running; 5 of 8 replications done; no interval from 5 replications (20 needed)"
check "the Markdown is marked" grep -q '^- \*\*Warning:\*\* R/run\\_2.json: the run is not finished' running/decomposition_women.md
check "the Markdown reads 5 of 8" grep -q '^| 1977 |.*| 5 of 8 (5 done) |' running/decomposition_women.md
# Four tables: no year's total change is three standard errors from zero, so no shares table.
check "the LaTeX tables' notes are marked" test "$(grep -c 'Notes:} Warning: R/run\\_2.json: the run is not finished' running/decomposition_women.tex)" -eq 4
check "the notes to all tables open with the warning" grep -q 'Notes to all tables.*(Women, [^)]*):} Warning: R/run\\_2.json: the run is not finished' running/notes_women.tex
# No total change of five replications is three standard errors from zero: no shares chart.
for chart in levels components; do
  check "$chart.svg is marked" grep -q '>Warning: R/run_2.json: the run is not' running/${chart}_women.svg
done
check "the chart's caption opens with the warning" \
  grep -q '^Warning: R/run_2.json: the run is not finished' running/levels_women.caption.txt

# A bootstrap file as its record counts it.
cp -r A C && tail -n 1 A/intermediate_file_bootstrap1977.txt >>C/intermediate_file_bootstrap1977.txt
sed -i '1s/^8/9/' C/intermediate_file_bootstrap1977.txt
report --bootstrap-dir C --out-dir counted
check "rows the record does not count are left out, with a note" bash -c "test $s -eq 0 &&
  grep -q 'intermediate_file_bootstrap1977.txt: replications 9 to 9 are not counted by C/run_2.json' out.txt"
check "... and the report equals the counted run's" cmp counted/decomposition_women.csv alone/decomposition_women.csv
head -n 5 A/intermediate_file_bootstrap1977.txt | sed '1s/^8/4/' >C/intermediate_file_bootstrap1977.txt
report --bootstrap-dir C --out-dir x
refused "a file with fewer rows than counted is refused" "C/intermediate_file_bootstrap1977.txt holds 4 replications, but C/run_2.json counts 8"
cp A/intermediate_file_bootstrap1977.txt C/
cp A/run_2.json C/
check "the estimator records the counted file's digest" \
  test "$(jq -r '.years[0].bootstrap.bootstrap_file_sha256' C/run_2.json)" = "$(sha256sum C/intermediate_file_bootstrap1977.txt | cut -c1-64)"
report --bootstrap-dir C --out-dir digest
check "a file with the recorded digest is taken" test "$s" -eq 0
sed -i '2s/^1977\t\([0-9]\)/1977\t9/' C/intermediate_file_bootstrap1977.txt
report --bootstrap-dir C --out-dir x
refused "an edited file is refused by its digest" "C/intermediate_file_bootstrap1977.txt: not the bootstrap file that C/run_2.json counts"

# A year without a point estimate: no estimate, never the bootstrap mean.
mkdir np
printf '1\t6\n2000\t109\t107\t105\t102\t100\t\n' >np/results_noboot_2_.txt
for y in 2000 2001; do
  awk -v y=$y 'BEGIN { print 20 "\t" 6; for (k = 0; k < 20; k++) printf "%d\t%d\t100\t100\t100\t100\t\n", y, 101 + k % 3 }' \
    >np/intermediate_file_bootstrap$y.txt
done
report --results np/results_noboot_2_.txt --bootstrap-dir np --gender 2 --out-dir np/out
check "a year without a point estimate is reported" test "$s" -eq 0
check "... with a warning" grep -q '^Warning: no point estimate for 2001 (the results table np/results_noboot_2_.txt has no row for it): its estimates are left empty, never replaced by the mean of the replications' err.txt
check "... an empty estimate and a note in the CSV" \
  test "$(csv_row np/out/decomposition_women.csv 2001 r1 | cut -d, -f3,7,16)" = ",20,no point estimate"
check "... no bias-corrected interval (the default, centred on the estimate) and no bias" \
  test "$(csv_row np/out/decomposition_women.csv 2001 r1 | cut -d, -f5,6,12,13)" = ",,,"
report --results np/results_noboot_2_.txt --bootstrap-dir np --gender 2 --interval percentile \
  --out-dir np/percentile
check "... but the percentile interval of its replications" \
  test "$(csv_row np/percentile/decomposition_women.csv 2001 r1 | cut -d, -f5,6)" = "101,103"
check "... the Markdown cell says so" grep -q '^| 2001 | no point estimate (0.825578) |' np/out/decomposition_women.md
check "... the LaTeX cell says n/a" grep -q '^2001 & n/a' np/out/decomposition_women.tex
check "... the chart says so" grep -q '>Warning: no point estimate for 2001' np/out/levels_women.svg
check "a year with its point estimate keeps it" test "$(csv_row np/out/decomposition_women.csv 2000 r1 | cut -d, -f3,16)" = "109,"

# The reports of the two genders share a folder.
mkdir men
awk 'BEGIN { print 20 "\t" 6; for (k = 0; k < 20; k++) printf "2000\t%d\t100\t100\t100\t100\t\n", 101 + k % 3 }' \
  >men/intermediate_file_bootstrap_males2000.txt
printf '1\t6\n2000\t102\t100\t100\t100\t100\t\n' >men/results_noboot_1_.txt
report --results men/results_noboot_1_.txt --bootstrap-dir men --out-dir np/out
check "the men's report beside the women's" bash -c "test $s -eq 0 &&
  test -s np/out/decomposition_men.csv && grep -q '^2001,r1,,' np/out/decomposition_women.csv"

# A FIFO as run record: refused at once, never waited on.
mkfifo fifo.json
set +e; timeout -k 2 20 "$REPORT" --record fifo.json --out-dir x >/dev/null 2>err.txt; s=$?; set -e
refused "a FIFO record is refused" "fifo.json: is a FIFO, not a regular file"
mkdir F && mkfifo F/run_2.json && cp A/intermediate_file_bootstrap1977.txt F/
set +e; timeout -k 2 20 "$REPORT" --bootstrap-dir F --gender 2 --out-dir x >/dev/null 2>err.txt; s=$?; set -e
refused "a FIFO record in the bootstrap folder is refused" "F/run_2.json: is a FIFO, not a regular file"

# 64-bit numbers are checked before they are narrowed: KEY=VALUE, message.
while IFS='|' read -r filter message; do
  jq "$filter" A/run_2.json >big.json
  report --record big.json --out-dir x
  refused "a record with $filter" "big.json: $message"
done <<'EOF'
.settings.gender = 4294967297|settings.gender is 4294967297, not 1 (men) or 2 (women)
.settings.base_year = 4294969272|settings.base_year is 4294969272, not a year from 1000 to 9999
.years[0].bootstrap.flagged_replications = 1099511627776|years[0].bootstrap.flagged_replications is 1099511627776, not a count from 0 to 2147483647
.settings.iterations = -3|settings.iterations is -3, not a count from 0 to 2147483647
.years[0].year = 4294969272|years[0].year is 4294969272, not a year from 1000 to 9999
EOF

# Record texts that would break the outputs' syntax: a control character, a blank line, HTML, a
# backtick in a folder name. The SVGs stay well-formed, the LaTeX captions hold no blank line, the
# Markdown shows the text literally.
mkdir 'q`uote'
cp A/intermediate_file_bootstrap1977.txt A/results_noboot_2_.txt 'q`uote/'
jq '.units = "dollars\u0007 of <b>2012</b>\n\nper year" | .weighting.survey_weights = "ASEC_WT & *col* `20`" |
    .years[0].flags = ["a <script>x</script> fit | odd"]' A/run_2.json >'q`uote/run_2.json'
report --bootstrap-dir 'q`uote' --out-dir esc
check "the report with hostile record texts runs" test "$s" -eq 0
for chart in levels components; do
  check "$chart.svg is well-formed XML" xmllint --noout esc/${chart}_women.svg
done
# Every text output (the PDFs are binary).
check "no control character in any output" bash -c \
  "! grep -qP '[\x00-\x08\x0b-\x1f\x7f]' esc/*.svg esc/*.txt esc/*.csv esc/*.md esc/*.tex"
check "every LaTeX caption stays on its line" test "$(grep -c '^\\caption.*\\label' esc/decomposition_women.tex)" -eq 4
md=esc/decomposition_women.md
check "HTML is shown, not rendered" grep -qF 'dollars? of &lt;b&gt;2012&lt;/b&gt;  per year' $md
check "Markdown markup is literal" grep -qF 'ASEC\_WT &amp; \*col\* \`20\`' $md
check "a table-breaking bar is escaped" grep -qF 'a &lt;script&gt;x&lt;/script&gt; fit \| odd' $md
check "a backtick in a folder name gets a longer code span" grep -qF '``q`uote/run_2.json``' $md
if command -v pdflatex >/dev/null; then
  mkdir latex
  printf '%s\n' '\documentclass{article}' '\usepackage{booktabs,longtable}' '\begin{document}' \
    '\input{../esc/decomposition_women.tex}' '\end{document}' >latex/paper.tex
  check "the LaTeX of hostile texts compiles" bash -c \
    "cd latex && pdflatex -interaction=nonstopmode -halt-on-error paper.tex >pdflatex.txt 2>&1"
fi
finish
