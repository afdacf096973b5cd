#!/usr/bin/env bash
# The whole report of both genders in one article, as a paper would \input it: a small study of
# women and men (600 rows a year, 1991-1993 against 1990, the bootstrap by cluster within strata
# with 20 replications, the PIT values integrated, the detailed decomposition, and for women the
# reverse chain as well), each gender's report with every table and figure it writes, and the
# table of both genders; every .tex and .figure.tex \input into one article with 1-inch margins,
# compiled twice with pdflatex. From the log and the text of the PDF: no float too large for the
# page, no overfull box, no request for another pass, every table of at most twenty rows on one
# page, every caption within four lines and clear of the page number.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
for program in pdflatex pdftotext rsvg-convert; do
  if ! command -v "$program" >/dev/null; then
    echo "$program not installed (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
cd "$WORK"
for gender in 1 2; do
  "$GENERATE" --out data --gender "$gender" --first-year 1990 --last-year 1993 --rows 600 \
    --seed 5 --cluster-size 5 --strata 2 >/dev/null
done
study=(-d ../data/ -startyear 1991 -endyear 1993 -baseyear 1990 -integrate 1 -detail 1
  -bootstrap 1 -iter 20 -cluster 20 -strata 21 -outdir .)
run_into women 2 "${study[@]}" -gender 2
run_into men 2 "${study[@]}" -gender 1
run_into women-reverse 2 "${study[@]}" -gender 2 -order 2

report() {  # report NAME ARGS...: the report into report/NAME, its standard output in NAME.txt
  local name="$1"; shift
  set +e
  "$REPORT" "$@" --distribution-year 1993 --out-dir "report/$name" >"$name.txt" 2>"$name.err"
  local status=$?
  set -e
  check "the $name report runs" test "$status" -eq 0
}
report women --bootstrap-dir women --second-bootstrap-dir men --other-order women-reverse
report men --bootstrap-dir men

# Every LaTeX file the reports wrote, tables first and then figures, each gender's own.
mkdir paper
{
  printf '%s\n' '\documentclass{article}' '\usepackage[margin=1in]{geometry}' \
    '\usepackage[T1]{fontenc}' '\usepackage{booktabs,longtable,graphicx}' \
    '\graphicspath{{../report/women/}{../report/men/}}' '\begin{document}'
  for gender in women men; do
    # As a paper sets them: the decomposition first, the notes to all tables after it, then the
    # other tables, then the figures.
    for f in $(cd report && ls "$gender/decomposition_$gender.tex" "$gender/notes_$gender.tex"
      ls "$gender"/*.tex | grep -v -e '\.figure\.tex$' -e "/decomposition_$gender.tex" \
        -e "/notes_$gender.tex"
      ls "$gender"/*.figure.tex); do
      printf '\\input{../report/%s}\n' "$f"
    done
    printf '\\clearpage\n'
  done
  printf '%s\n' '\end{document}'
} >paper/article.tex
check "every table and figure is in the article" \
  test "$(grep -c '\\input' paper/article.tex)" -eq "$(ls report/*/*.tex | wc -l)"
compile() { (cd paper && pdflatex -interaction=nonstopmode -halt-on-error article.tex >pdflatex.txt 2>&1); }
check "the article compiles (first pass)" compile
check "the article compiles (second pass)" compile
log=paper/article.log
check "no float is too large for the page" sh -c "! grep -n 'Float too large' $log"
check "no box is overfull" sh -c "! grep -n '^Overfull' $log"
check "two passes are enough" sh -c "! grep -n 'Rerun' $log"
check "no label is defined twice" sh -c "! grep -q 'multiply defined' $log"

pdftotext -layout paper/article.pdf paper/article.txt
# The k-th longtable of the files in the article's order, and its rows: lines of the body (after
# \endlastfoot) that end a row. A table of at most twenty rows is never continued on a page.
for f in $(grep -o '\\input{[^}]*}' paper/article.tex | sed 's/\\input{\(.*\)}/\1/'); do
  cat "paper/$f"
done >paper/all.tex
awk '
  /\\begin\{longtable\}/ { n++; long[n] = 1; body = 0; rows[n] = 0 }
  /\\begin\{table\}/ { n++ }
  /\\endlastfoot/ { body = 1; next }
  /\\end\{longtable\}/ { body = 0 }
  body && /\\\\\*?$/ && !/Notes:/ { rows[n]++ }
  END { for (t = 1; t <= n; t++) if (long[t]) print t, rows[t] }' paper/all.tex >paper/longtables.txt
check "every table of at most twenty rows is on one page" awk '
  NR == FNR { rows[$1] = $2; next }
  match($0, /Table [0-9]+, continued/) { t = substr($0, RSTART + 6, RLENGTH - 17) + 0
    if (!(t in rows) || rows[t] <= 20) { print "table " t " of " rows[t] " rows is continued"; bad = 1 } }
  END { exit bad }' paper/longtables.txt paper/article.txt
# A caption runs from its "Table N:" or "Figure N:" to the first line that is blank, indented
# or set in columns (a table's head under its caption; a page begins with a form feed): it takes
# at most four lines, and the line right under it is never the page's number, its last line.
check "every caption takes at most four lines, clear of the page number" awk '
  { n = split($0, parts, "\f"); if (n == 0) { n = 1; parts[1] = "" }
    for (i = 1; i <= n; i++) { if (i > 1 || NR == 1) page++; lines++; text[lines] = parts[i]; on[lines] = page
      if (parts[i] !~ /^[[:space:]]*$/) last[page] = lines } }
  END {
    for (k = 1; k <= lines; k++) {
      if (!match(text[k], /(Table|Figure) [0-9]+:/)) continue
      name = substr(text[k], RSTART, RLENGTH - 1); found++; count = 1
      for (j = k + 1; j <= lines && on[j] == on[k]; j++) {
        if (text[j] ~ /^[[:space:]]*$/) break
        if (j == last[on[j]] && text[j] ~ /^[[:space:]]*[0-9]+[[:space:]]*$/) { print name " caption runs into the page number"; bad = 1; break }
        if (text[j] ~ /^[[:space:]]/ || text[j] ~ /[^[:space:]]   +[^[:space:]]/) break
        count++ }
      if (j > lines || on[j] != on[k]) { print name " caption runs to the end of the page"; bad = 1 }
      if (count > 4) { print name " caption takes " count " lines"; bad = 1 } }
    if (found == 0) { print "no caption found"; bad = 1 }
    exit bad }' paper/article.txt
finish
