#!/usr/bin/env bash
# The gender gap (-gap 1) end to end: each year's women against the same year's men. The run
# record names the comparison and both genders' tables; the pre-flight checks every table of
# both genders before the first year and names a missing one; -baseyear is refused; a gap
# bootstrap in process groups gives the files of one process in lockstep (the draws of each
# year's two tables keep their places in the random stream), and one killed again and again and
# resumed gives the files of an uninterrupted run byte for byte; a resume after the other
# gender's table has changed is refused naming it. The reverse order, integrated categories and
# the detailed decomposition run on the same two tables. Clusters of one give the plain bootstrap's
# bytes, and replicate weights equal to each table's survey weight give the point estimate.
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 2018 --last-year 2019 --rows 1500 --seed 21 \
  --cluster-size 1 >/dev/null
"$GENERATE" --out "$data" --gender 1 --first-year 2018 --last-year 2019 --rows 1800 --seed 22 \
  --cluster-size 1 >/dev/null
# After the cluster (20) and stratum (21) codes: the survey weight (22, 1 to 3 by row) and two
# replicate weights equal to it (23, 24).
for f in "$data"/*.txt; do
  awk 'NR == 1 {print $1 "\t" ($2 + 3); next}
       {sub(/[ \t]+$/, ""); w = 1 + NR % 3; printf "%s\t%d\t%d\t%d\n", $0, w, w, w}' "$f" >"$f.new"
  mv "$f.new" "$f"
done
men19="${data}data_2019_males_2020_MR_1.txt"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
cd "$WORK"
gap=(-d "$data" -startyear 2018 -endyear 2019 -gap 1)

run_into point 2 "${gap[@]}"
check "one line per year" test "$(wc -l <point/stdout.txt)" -eq 2
check "the results table holds both years" test "$(head -1 point/results_noboot_2_.txt | cut -f1)" = 2
record=point/run_2.json
check "the record names the gap" test "$(jq -r '.comparison.kind, .settings.gap' $record | tr '\n' ' ')" = "gender_gap 1 "
check "the record's sides: women against men" \
  test "$(jq -c '[.comparison.year_side.gender, .comparison.base_side.gender]' $record)" = "[2,1]"
check "a gap run has no base year" test "$(jq .settings.base_year $record)" = null
check "the record lists both genders' tables of each year" \
  test "$(jq -c '[.inputs[] | [.year, .gender]]' $record)" = "[[2018,2],[2018,1],[2019,2],[2019,1]]"
# Men against women: the same two tables of each year on the other sides.
run_into men 1 "${gap[@]}" -gender 1
check "men against women: the record's sides" \
  test "$(jq -c '[.comparison.year_side.gender, .comparison.base_side.gender]' men/run_1.json)" = "[1,2]"

# The reverse order with integrated categories and the detailed decomposition: the gap's
# levels L1 and L5 are the forward chain's r1 and r5, and each year has its detail file.
run_into reverse 1 "${gap[@]}" -order 2 -integrate 1 -detail 1
run_into forward 1 "${gap[@]}" -integrate 1
check "-order 2: L1 and L5 are the forward r1 and r5" test \
  "$(cut -f1,2,6 reverse/results_noboot_2_.txt)" = "$(cut -f1,2,6 forward/results_noboot_2_.txt)"
check "-detail 1: a detail file per year" test -s reverse/detail_2_2018.txt -a -s reverse/detail_2_2019.txt

# The pre-flight: a missing men's table is named before any year is analysed.
mkdir -p "$WORK/partial" && cp "$data"/*females* "${data}data_2018_males_2020_MR_1.txt" "$WORK/partial/"
mkdir -p missing && cd missing
run_group 2 -d "$WORK/partial/" -startyear 2018 -endyear 2019 -gap 1
cd "$WORK"
check "a missing men's table: status 1" test "$STATUS" -eq 1
check "a missing men's table: named" grep -qx "File not found: $WORK/partial/data_2019_males_2020_MR_1.txt" "$ERR"
check "a missing men's table: no year is analysed" test ! -s "$OUT"
run_group 1 "${gap[@]}" -baseyear 2018
check "-baseyear with -gap 1 is refused" grep -q -- "-baseyear has no meaning with -gap 1" "$ERR"

# The bootstrap: process groups and lockstep give the same files.
study=("${gap[@]}" -bootstrap 1 -iter 30 -groupsize 1)
run_into whole 3 "${study[@]}"
run_into lockstep 1 "${gap[@]}" -bootstrap 1 -iter 30
for f in whole/intermediate_file_bootstrap*.txt whole/wage_coefficients_bootstrap*.txt; do
  check "$(basename "$f"): groups of one give the file of one process in lockstep" \
    cmp -s "$f" "lockstep/$(basename "$f")"
done

# Killed (SIGKILL to the launcher) at random moments, then resumed.
wait_for_total() {
  for _ in $(seq 1 3000); do
    [ "$(replications_on_file)" -ge "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.02
  done
}
mkdir -p killed && cd killed
RANDOM=$$
for round in 1 2 3; do
  again=(); [ -f run_2.json ] && again=(-resume 1)
  timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 3 "$PROGRAM" "${study[@]}" "${again[@]}" \
    >/dev/null 2>"$WORK/err$round.txt" &
  launcher=$!
  wait_for_total $(($(replications_on_file) + 1 + RANDOM % 15)) "$launcher"
  sleep "0.0$((RANDOM % 10))"
  kill -9 $(pgrep -P "$launcher") 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  check "round $round: no process of the killed run is left" none_left "$data"
done
run_group 3 "${study[@]}" -resume 1
check "the last resume ends with status 0" test "$STATUS" -eq 0
for f in "$WORK"/whole/intermediate_file_bootstrap*.txt "$WORK"/whole/wage_coefficients_bootstrap*.txt \
  "$WORK"/whole/results_noboot_2_.txt; do
  check "$(basename "$f") is byte-identical to the uninterrupted run's" cmp -s "$f" "$(basename "$f")"
done
counts() { jq -c '[.years[] | {year, flagged, flags, bootstrap}], .outputs, .inputs' "$1"; }
check "the record counts what the uninterrupted run's counts" \
  cmp -s <(counts "$WORK/whole/run_2.json") <(counts run_2.json)
cp "$men19" "$WORK/men19.bak"
sed -i '2s/^\([0-9]\)/9/' "$men19"
run_group 3 "${study[@]}" -resume 1
check "a changed men's table: the resume is refused naming it" \
  grep -q "input table $men19: its contents have changed" "$ERR"
cp "$WORK/men19.bak" "$men19"
cd "$WORK"

# The survey design on both genders' tables, each from its own columns.
run_into plain 2 "${gap[@]}" -bootstrap 1 -iter 3 -weights 22
run_into cluster 2 "${gap[@]}" -bootstrap 1 -iter 3 -weights 22 -cluster 20 -strata 21
check "clusters of one: the plain bootstrap's bytes" diff -r -x 'run_*.json' plain cluster
run_into rep 2 "${gap[@]}" -weights 22 -repweights 23:2 -repvariance sdr
check "replicate weights equal to each table's survey weight: the point estimate" \
  test "$(sed -n '2,3p' rep/intermediate_file_bootstrap2019.txt | sort -u)" = "$(sed -n 3p rep/results_noboot_2_.txt)"

finish
