#!/usr/bin/env bash
# The survey design end to end: clusters of one row give the plain bootstrap's bytes; replicate
# weights all equal to the survey weight give N identical replications equal to the point
# estimate, in lockstep and in process groups alike, and the report gives them standard errors of
# zero with normal intervals (three replicates are enough for them); a bad replicate weight ends
# the run with the pre-flight's message.
# ctest processors: 3
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
# Clusters of one person (cluster code = person number, column 20; one stratum, column 21), then
# the survey weight (22, 1 to 3 by row) and three replicate weights equal to it (23 to 25).
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1991 --rows 1200 --seed 5 \
  --cluster-size 1 >/dev/null
for f in "$data"/*.txt; do
  awk 'NR == 1 {print $1 "\t" ($2 + 4); next}
       {sub(/[ \t]+$/, ""); w = 1 + NR % 3; printf "%s\t%d\t%d\t%d\t%d\n", $0, w, w, w, w}' "$f" >"$f.new"
  mv "$f.new" "$f"
done
base_file="${data}data_1990_females_2020_MR_1.txt"

cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
range=(-d "$data" -startyear 1991 -endyear 1991 -baseyear 1990)

run_into plain 2 "${range[@]}" -bootstrap 1 -iter 3 -weights 22
run_into cluster 2 "${range[@]}" -bootstrap 1 -iter 3 -weights 22 -cluster 20 -strata 21
check "clusters of one in one stratum: the plain bootstrap's bytes" \
  diff -r -x 'run_*.json' plain cluster
check "the record names the bootstrap of clusters" \
  grep -qF '"cluster_column": 20' cluster/run_2.json

rep=(-weights 22 -repweights 23:3 -repvariance sdr)
run_into rep 2 "${range[@]}" "${rep[@]}"
point="$(sed -n 2p rep/results_noboot_2_.txt)"
check "replicate weights: three replications" test "$(head -1 rep/intermediate_file_bootstrap1991.txt | cut -f1)" = 3
check "replicate weights equal to the survey weight: every replication is the point estimate" \
  test "$(sed -n '2,4p' rep/intermediate_file_bootstrap1991.txt | sort -u)" = "$point"
# Groups of one process give the files of one process in lockstep (the sums depend on P only).
run_into rep-one 1 "${range[@]}" "${rep[@]}"
run_into rep-groups 3 "${range[@]}" "${rep[@]}" -groupsize 1
check "replicate weights in process groups: the same files" \
  diff -r -x 'run_*.json' -x stdout.txt rep-one rep-groups
check "the record stores the columns and the formula" \
  grep -qF '"formula": "successive_difference"' rep/run_2.json
"$BUILD_DIR/tools/report/earndecomp-report" --bootstrap-dir rep --out-dir rep/report >rep/report.txt
check "the outputs name the variance formula in words, not by its internal name" \
  sh -c "grep -qF '3 replicate weights, columns 23 to 25 (successive difference variance)' rep/run_2.json && ! grep -rq successive_difference rep/report"
check "the report says percentile intervals do not apply" \
  grep -qF "percentile, basic and bias-corrected intervals do not apply" rep/report.txt
# Three replicates are fewer than a bootstrap interval needs, but the design's variance formula
# gives replicate weights theirs: both bounds are printed, equal to the estimate.
check "the report's standard error of equal replicates is 0, with a normal interval" \
  grep -q '^1991,r1,\([^,][^,]*\),0,\1,\1,3,2,1990,normal,' rep/report/decomposition_women.csv

# A negative replicate weight in row 700 of the base-year table (line 702 of the file).
cp "$base_file" "$WORK/good.txt"
awk 'NR == 702 {$25 = -1} {print}' OFS='\t' "$WORK/good.txt" >"$base_file"
run_group 2 "${range[@]}" "${rep[@]}"
check "a negative replicate weight: status 1" test "$STATUS" -eq 1
check "a negative replicate weight: the message names file, line, column and value" \
  grep -qF "Error: $base_file: line 702: column 24 (replicate weight 2, -repweights 23:3) is -1; a replicate weight must be finite and not negative" "$ERR"
cp "$WORK/good.txt" "$base_file"
run_group 1 "${range[@]}" "${rep[@]}" -iterations 10
check "a conflicting -iterations: a bad command line" test "$STATUS" -eq 2

# The generator's clusters: 22 columns, cluster c holds persons 5c - 4 .. 5c and lies in stratum
# 1 + (c - 1) mod 3.
"$GENERATE" --out "$WORK/gen" --gender 1 --first-year 2000 --last-year 2000 --rows 40 --seed 3 \
  --cluster-size 5 --strata 3 >/dev/null
generated="$WORK/gen/data_2000_males_2020_MR_1.txt"
check "clustered rows: 22 columns" test "$(head -1 "$generated" | cut -f2)" = 22
check "clustered rows: cluster and stratum codes" \
  awk 'NR > 1 {c = int((NR - 2) / 5) + 1; if ($21 != c || $22 != 1 + (c - 1) % 3) bad = 1}
       END {exit bad}' "$generated"
finish
