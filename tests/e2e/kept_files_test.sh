#!/usr/bin/env bash
# The detail files (-detail 1) and the wage coefficient files of a bootstrap run are checked by
# the SHA-256 of their counted rows, which the run record carries: a value edited in either, or
# the coefficient file of another run, is refused by -resume 1 and by the report, each naming the
# file, with status 1; the files as the run wrote them resume and report.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1991 --rows 1000 --seed 5 >/dev/null
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
study=(-d "$data" -startyear 1991 -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 4 -groupsize 1
  -detail 1)
cd "$WORK"
run_into run 2 "${study[@]}"
run_into other 2 "${study[@]}" -seed 3
cd "$WORK/run"
check "the record gives the detail file's digest" \
  test "$(jq -r '.years[0].detail_file_sha256' run_2.json)" = \
  "$(sha256sum detail_2_1991.txt | cut -d' ' -f1)"
check "the record gives the coefficient file's digest" \
  test "$(jq -r '.years[0].bootstrap.coefficient_file_sha256' run_2.json)" = \
  "$(sha256sum wage_coefficients_bootstrap1991.txt | cut -d' ' -f1)"
mkdir "$WORK/kept" && cp -p ./* "$WORK/kept/"

# refused NAME FILE EDIT: with FILE changed by the shell command EDIT, -resume 1 and the report
# are refused with status 1 and the message a user sees, naming FILE.
refused() {
  local name="$1" file="$2" edit="$3" kind="$4"
  eval "$edit"
  run_group 2 "${study[@]}" -resume 1
  check "$name: the resume is refused with status 1" test "$STATUS" -eq 1
  check "$name: the resume names $file" grep -q \
    "^Error: cannot resume: $file: not the $kind the run record counts: its first [0-9]* rows have SHA-256 [0-9a-f]*, the record's are [0-9a-f]* (edited, damaged, or the file of another run)$" "$ERR"
  set +e
  "$REPORT" --bootstrap-dir . --gender 2 --out-dir "$WORK/report-$file" >/dev/null 2>"$WORK/report.txt"
  local s=$?
  set -e
  check "$name: the report is refused with status 1" test "$s" -eq 1
  check "$name: the report names $file" grep -q \
    "^Error: \(\./\)\?$file: not the $kind that \(\./\)\?run_2.json counts (the SHA-256 of its [0-9]* counted rows, written as the estimator writes them, differs from the record's); it was changed or replaced after the run wrote it$" \
    "$WORK/report.txt"
  check "$name: the report writes nothing" test ! -e "$WORK/report-$file/decomposition_women.csv"
  rm -f ./* && cp -p "$WORK/kept/"* .
}
refused "an edited detail value" detail_2_1991.txt \
  'sed -i -E "3s/^([^\t]*\t[^\t]*\t)[^\t]*/\\17.25/" detail_2_1991.txt' "detail file"
refused "the point estimate's detail row edited" detail_2_1991.txt \
  'sed -i -E "2s/^([^\t]*\t[^\t]*\t)[^\t]*/\\17.25/" detail_2_1991.txt' "detail file"
refused "an edited coefficient value" wage_coefficients_bootstrap1991.txt \
  'sed -i -E "2s/^([^\t]*\t)[^\t]*/\\17.25/" wage_coefficients_bootstrap1991.txt' \
  "wage coefficient file"
refused "the coefficient file of another run" wage_coefficients_bootstrap1991.txt \
  'cp "$WORK/other/wage_coefficients_bootstrap1991.txt" .' "wage coefficient file"

"$REPORT" --bootstrap-dir . --gender 2 --out-dir "$WORK/report" >/dev/null 2>"$WORK/report.txt"
check "the files as written report" test -s "$WORK/report/detailed_women.csv"
run_group 2 "${study[@]}" -resume 1
check "the files as written resume" test "$STATUS" -eq 0
for f in "$WORK"/kept/*.txt; do
  check "$(basename "$f") is as the run wrote it after the resume" cmp -s "$f" "$(basename "$f")"
done

finish
