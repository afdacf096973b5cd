#!/usr/bin/env bash
# Both genders' reports in one article, as a paper would \input them: a small study run by the
# estimator (women with a bootstrap of 20 replications, so that the tables hold their interval
# rows, men without), each gender's report, and the table of both genders side by side, compiled
# with pdflatex and rendered page by page with pdftoppm. No table is wider than the text, every
# label is unique across the two genders, every table's notes are on the page where the table
# ends, and no caption takes more than two lines.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
if ! command -v pdflatex >/dev/null || ! command -v pdftoppm >/dev/null; then
  echo "pdflatex or pdftoppm not installed (scripts/setup.sh installs them)" >&2
  exit 1
fi
data="$WORK/data/"
mkdir -p "$data"
for gender in 1 2; do
  "$GENERATE" --out "$data" --gender "$gender" --first-year 1990 --last-year 1993 --rows 600 \
    --seed 3 >/dev/null
done
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
cd "$WORK"
study=(-d "$data" -startyear 1991 -endyear 1993 -baseyear 1990)
run_group 2 "${study[@]}" -gender 2 -bootstrap 1 -iter 20 -outdir women
check "the women's bootstrap run ends with status 0" test "$STATUS" -eq 0
run_group 2 "${study[@]}" -gender 1 -outdir men
check "the men's run ends with status 0" test "$STATUS" -eq 0

"$REPORT" --bootstrap-dir women --second-results men/results_noboot_1_.txt \
  --out-dir report/women >women.txt
"$REPORT" --results men/results_noboot_1_.txt --out-dir report/men >men.txt
for f in sample_fit_women.csv sample_fit_women.tex wage_equation_women.csv \
  wage_equation_women.tex decomposition_men_women.tex; do
  check "$f written" test -s "report/women/$f"
done
check "the wage equation has standard errors from the coefficient files" \
  test "$(awk -F, 'NR > 1 && $6 == ""' report/women/wage_equation_women.csv | wc -l)" -eq 0
check "the sample and fit table has both sides of each year" \
  test "$(tail -n +2 report/women/sample_fit_women.csv | wc -l)" -eq 6
# Twenty replications print the intervals' rows, the widest of a table, whose width the check of
# overfull tables below must see (1992 keeps 15 replications that are finite: its rows say n.i.).
check "the women's tables print intervals" grep -q '{\\footnotesize \$\[' report/women/decomposition_women.tex

mkdir paper
{
  printf '%s\n' '\documentclass{article}' '\usepackage{booktabs,longtable}' '\begin{document}'
  for f in women/decomposition_women men/decomposition_men women/sample_fit_women \
    men/sample_fit_men women/wage_equation_women men/wage_equation_men \
    women/decomposition_men_women; do
    printf '\\input{../report/%s.tex}\n\\clearpage\n' "$f"
  done
  printf '%s\n' '\end{document}'
} >paper/paper.tex
check "both genders' tables compile in one paper" bash -c "cd paper &&
  pdflatex -interaction=nonstopmode -halt-on-error paper.tex >pdflatex.txt 2>&1 &&
  pdflatex -interaction=nonstopmode -halt-on-error paper.tex >pdflatex.txt 2>&1"
check "no label is defined twice" test -z "$(grep -o '\\newlabel{[^}]*}' paper/paper.aux | sort | uniq -d)"
check "no label is multiply defined" sh -c "! grep -q 'multiply defined' paper/paper.log"
check "no table is wider than the text" sh -c "! grep -q 'Overfull .hbox' paper/paper.log"
check "labels carry gender and base year" grep -q 'newlabel{tab:decomposition-components-men-1990}' paper/paper.aux
check "the pages render" pdftoppm -r 50 -png paper/paper.pdf paper/page
check "every page is a PNG" test "$(ls paper/page-*.png | wc -l)" -eq "$(pdfinfo paper/paper.pdf | awk '/^Pages:/ {print $2}')"

# Per page of the PDF's text: the tables whose caption or continued head is on it, and its notes.
# The k-th notes belong to the k-th table (each table has one), and must be on its last page.
pdftotext -layout paper/paper.pdf paper/paper.txt
check "every table's notes are on the page where it ends" awk '
  BEGIN { page = 1 }
  { n = split($0, parts, "\f"); for (i = 1; i <= n; i++) { if (i > 1) page++; line = parts[i]
      if (match(line, /Table [0-9]+[:,]/)) { t = substr(line, RSTART + 6, RLENGTH - 7) + 0; last[t] = page; if (t > tables) tables = t }
      if (line ~ /Notes:/) notes[++k] = page } }
  END { if (tables == 0 || k != tables) exit 1
        for (t = 1; t <= tables; t++) if (notes[t] != last[t]) { print "table " t ": ends on page " last[t] ", notes on " notes[t]; exit 1 }
        exit 0 }' paper/paper.txt
# A caption is at most two lines: the lines from its "Table N:" to the first line that is blank,
# indented or set in columns (the table's head under it; a page's first line begins with a form
# feed).
check "every table's caption takes at most two lines" awk '
  { sub(/^\f/, "") }
  counting && (/^[[:space:]]*$/ || /^[[:space:]]/ || /[^[:space:]]   +[^[:space:]]/) {
    if (lines > 2) { print name " caption takes " lines " lines"; bad = 1 }
    counting = 0 }
  match($0, /Table [0-9]+:/) { name = substr($0, RSTART, RLENGTH - 1); counting = 1; lines = 0; found++ }
  counting { lines++ }
  END { if (counting && lines > 2) { print name " caption takes " lines " lines"; bad = 1 }
        if (found == 0) { print "no caption found"; bad = 1 }
        exit bad }' paper/paper.txt
check "the levels table has no interval note" sh -c "! grep -A3 'Mean modelled earnings: fitted values' report/women/decomposition_women.tex | grep -q 'Intervals:'"
finish
