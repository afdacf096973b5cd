#!/usr/bin/env bash
# The report joins nothing the records cannot vouch for, and says what is wrong with what the
# user gave: a results table that no record names, beside a bootstrap run with a record, is taken
# only when it is that run's table row for row; a record with a number beyond the double range is
# "not a run record" (status 1, no abort); the other gender's folder, an import's folder and an
# --out-dir that is a file are named as such; a base year taken from the first gender's record is
# not blamed on --base-year.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
data="$WORK/data/"
for g in 1 2; do
  "$GENERATE" --out "$data" --gender $g --first-year 1990 --last-year 1992 --rows 600 --seed 5 >/dev/null
done
cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
study=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990)
run_into forward 1 "${study[@]}" -bootstrap 1 -iter 3
run_into reverse 1 "${study[@]}" -order 2
run_into men 1 "${study[@]}" -gender 1 -bootstrap 1 -iter 3
run_into base1991 1 -d "$data" -startyear 1992 -endyear 1992 -baseyear 1991 -gender 1
mkdir loose same
cp reverse/results_noboot_2_.txt loose/
cp forward/results_noboot_2_.txt same/
sed 's/"seed": 5489/"seed": 1e400/' forward/run_2.json >huge.json
touch afile
mkdir imported && cp "$data"/data_199[01]_females_2020_MR_1.txt imported/ && echo '{}' >imported/import.json

# arguments | status | what standard error says (after "Error: ")
cases=(
  "--results loose/results_noboot_2_.txt --bootstrap-dir forward|1|loose/results_noboot_2_.txt: no run record names this results table (none beside it describes it), and it is not forward/results_noboot_2_.txt, the results table of the run forward/run_2.json describes (row 1 (year 1991) differs)"
  "--results same/results_noboot_2_.txt --bootstrap-dir forward|0|"
  "--record huge.json|1|huge.json: not a run record ([json.exception.out_of_range.406] number overflow parsing '1e400')"
  "--bootstrap-dir men --gender 2|1|men: no bootstrap files intermediate_file_bootstrap<YEAR>.txt (those of women); it holds 2 of men (intermediate_file_bootstrap_males<YEAR>.txt): a run of men, so give --gender 1 or the women's folder"
  "--bootstrap-dir imported|1|imported holds an import (import.json and the estimator's input tables), not the output of a bootstrap run"
  "--bootstrap-dir imported --gender 2|1|imported: no bootstrap files intermediate_file_bootstrap<YEAR>.txt (those of women); it holds an import (import.json and the estimator's input tables), not the output of a bootstrap run"
  "--bootstrap-dir forward --out-dir afile|1|cannot write afile: --out-dir names a file, not a folder"
  "--bootstrap-dir forward --second-bootstrap-dir base1991|1|base1991/run_1.json: the base year is 1991, but the first run's record forward/run_2.json says 1990"
)
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r arguments status message <<<"$case"
  n=$((n + 1))
  [ "${arguments#*--out-dir}" = "$arguments" ] && arguments="$arguments --out-dir out$n"
  set +e
  # shellcheck disable=SC2086
  "$REPORT" $arguments >"out$n.txt" 2>"err$n.txt"
  got=$?
  set -e
  check "$arguments: status $status" test "$got" -eq "$status"
  [ -n "$message" ] && check "$arguments: the message" grep -qF -- "Error: $message" "err$n.txt"
done
check "the vouched table is reported with the run's replications" \
  cmp -s "out2/decomposition_women.csv" <("$REPORT" --bootstrap-dir forward --out-dir out-plain >/dev/null && cat out-plain/decomposition_women.csv)
finish
