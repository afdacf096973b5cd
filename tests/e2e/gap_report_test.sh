#!/usr/bin/env bash
# The report of a gap run (-gap 1): its outputs speak of the gender gap, name the reference group
# (men in the forward chain, women with -order 2) and nothing of a base year; --gap-change writes
# the change of the gap between two years; the LaTeX tables, the change of the gap's among them,
# compile in one article with no table wider than the text.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
data="$WORK/data/"
mkdir -p "$data"
for gender in 1 2; do
  "$GENERATE" --out "$data" --gender "$gender" --first-year 1990 --last-year 1991 --rows 600 \
    --seed 4 >/dev/null
done
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
cd "$WORK"
gap=(-d "$data" -startyear 1990 -endyear 1991 -gap 1 -bootstrap 1 -iter 20)
run_into forward 2 "${gap[@]}"
run_into reverse 2 "${gap[@]}" -order 2

check "the forward report with the change of the gap" \
  "$REPORT" --bootstrap-dir forward --gap-change 1990 1991 --out-dir report/forward
check "the reverse order's report" "$REPORT" --bootstrap-dir reverse --out-dir report/reverse
md=report/forward/decomposition_women.md
check "the title is the gender gap's" grep -qx "# Decomposition of the gender gap in mean modelled earnings" "$md"
check "women minus men, men the reference group" grep -qF "**Women minus men, reference group men, 1990–1991**" "$md"
check "-order 2: women the reference group" \
  grep -qF "**Women minus men, reference group women, 1990–1991**" report/reverse/decomposition_women.md
check "the levels name the group whose structure they take" grep -qF "| r2 men's participation |" "$md"
check "no output speaks of a base year" \
  sh -c "! grep -il 'base year\|total change' report/*/*.md report/*/*.tex report/*/*.caption.txt"
check "the change of the gap: six quantities" test "$(tail -n +2 report/forward/gap_change_women.csv | wc -l)" -eq 6
"$REPORT" --bootstrap-dir forward --gap-change 1990 1989 --out-dir report/bad >/dev/null 2>bad.txt || true
check "a year not in the report is named" grep -q "1989 is not a year of the report" bad.txt

if command -v pdflatex >/dev/null; then
  mkdir paper
  {
    printf '%s\n' '\documentclass{article}' '\usepackage{booktabs,longtable}' '\begin{document}'
    for f in forward/decomposition_women forward/sample_fit_women forward/wage_equation_women \
      forward/gap_change_women; do
      printf '\\input{../report/%s.tex}\n\\clearpage\n' "$f"
    done
    printf '%s\n' '\end{document}'
  } >paper/paper.tex
  check "the gap report's tables compile in one paper" bash -c "cd paper &&
    pdflatex -interaction=nonstopmode -halt-on-error paper.tex >pdflatex.txt 2>&1"
  check "no table is wider than the text" sh -c "! grep -q 'Overfull .hbox' paper/paper.log"
fi
finish
