#!/usr/bin/env bash
# The run record flags a year whose counterfactuals extrapolate the base year's hours model: r2
# to r4 move by more than two standard errors when the base year's threshold logits' linear
# predictors are clamped to the range they take over the base year's own rows. Men, 2019 against
# 1976, 3,000 rows: on the generator's seeds 89, 92, 80, 7, 21, 277 and 187 a sparse base-year
# cell (column 14 = 6: few rows, almost all of them working) is nearly separated, its
# threshold-logit coefficients run to hundreds or thousands, and the year's centred dummies carry
# them to most of the year's rows (the participation component comes out many times its true
# size); seeds 283, 229, 291, 270 and 186 are ordinary samples and must not be flagged, and on
# seed 161 31.5% of the year's weight lies outside the range under threshold logit 31 while no
# counterfactual moves by a hundredth of a standard error: not flagged either. The flag adds to
# the run record and standard error only: standard output and the results table are those of a
# run that does not look.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
sample() {
  for year in 1976 2019; do
    "$GENERATE" --out "s$1/" --gender 1 --first-year $year --last-year $year --rows 3000 \
      --seed "$1" >/dev/null
  done
}
run_sample() {  # run_sample SEED PROCESSES
  OUT="$WORK/out$1.txt"; ERR="$WORK/err$1.txt"
  run_group "$2" -d "s$1/" -gender 1 -startyear 2019 -endyear 2019 -baseyear 1976 -outdir "r$1"
}
reason='^Warning: year 2019: counterfactuals r2 to r4 extrapolate the base year.s hours model: '

for seed in 89 92 80 7 21 277 187; do
  sample $seed
  run_sample $seed 1
  check "seed $seed: exits 0" test "$STATUS" -eq 0
  check "seed $seed: flagged on standard error" grep -q "$reason" "$ERR"
  check "seed $seed: the record flags the year with the reason" \
    grep -q '"flagged": true' "r$seed/run_1.json"
  check "seed $seed: the reason names the record's cell and weights" \
    grep -q 'counterfactuals r2 to r4 extrapolate.* of the year.s weight lies outside.*column 14 = 6' \
    "r$seed/run_1.json"
done
check "seed 89: the reason gives the logit and the shares" grep -q \
  "threshold logit 1 (hours < 1) 78.8% of the year's weight .*4.3% of the base year's weight and 14.6% of the year's" \
  err89.txt
check "seed 89: the reason gives the moves in dollars and standard errors" grep -q \
  "clamped to the range of the base year's own rows by r2 -289 (-16.2 SE of 17.81), r3 -279.4 (-16 SE of 17.45), r4 -189.3 (-12.7 SE of 14.89) (flagged beyond 2 SE)" \
  err89.txt
check "seed 89: the estimates are printed as before" \
  test "$(cat out89.txt)" = "$(printf '2019\t782.758\t244.072\t242.544\t155.614\t497.095')"

for seed in 283 229 291 270 186; do
  sample $seed
  run_sample $seed 1
  check "seed $seed: exits 0" test "$STATUS" -eq 0
  check "seed $seed: not flagged" test -z "$(grep "$reason" "$ERR")"
  check "seed $seed: the record does not flag the year" grep -q '"flagged": false' "r$seed/run_1.json"
done

# Much of the year's weight outside the range, but no category changes: no flag; with
# -extrapolationcheck 1 standard error shows the measures, and nothing else changes.
sample 161
run_sample 161 1
check "seed 161: not flagged" test -z "$(grep "$reason" "$ERR")"
check "seed 161: the record does not flag the year" grep -q '"flagged": false' r161/run_1.json
cp out161.txt plain161.txt
cp r161/results_noboot_1_.txt plain161_results.txt
OUT="$WORK/out161c.txt"; ERR="$WORK/err161c.txt"
run_group 1 -d s161/ -gender 1 -startyear 2019 -endyear 2019 -baseyear 1976 -outdir r161c \
  -extrapolationcheck 1
check "seed 161, -extrapolationcheck 1: the measures on standard error" grep -qx \
  "Extrapolation check: year 2019: r2 to r4 minus their values with the base year's hours model clamped to its own rows' range: r2 -0.05083 (-0.00292 SE of 17.4), r3 -0.02809 (-0.00165 SE of 16.99), r4 -0.02907 (-0.00218 SE of 13.34); 31.53% of the year's weight outside under threshold logit 31; not flagged" \
  "$ERR"
check "seed 161, -extrapolationcheck 1: standard output and results as without" \
  cmp -s plain161.txt out161c.txt
check "seed 161, -extrapolationcheck 1: the same results table" \
  cmp -s plain161_results.txt r161c/results_noboot_1_.txt
measures161="$(grep '^Extrapolation check: ' "$ERR")"
# In process groups the group that ran the point estimate writes the same line.
OUT="$WORK/out161g.txt"; ERR="$WORK/err161g.txt"
run_group 2 -d s161/ -gender 1 -startyear 2019 -endyear 2019 -baseyear 1976 -outdir r161g \
  -groupsize 1 -extrapolationcheck 1
check "seed 161, groups of one: the same measures line" \
  test "$(grep '^Extrapolation check: ' "$ERR")" = "$measures161"
check "seed 89, without -extrapolationcheck 1: no measures line" \
  test -z "$(grep '^Extrapolation check' err89.txt)"

# In a group of two processes the check's sums and ranges cross the group: the same verdicts.
run_sample 89 2
check "seed 89, two processes: flagged" grep -q "$reason" err89.txt
run_sample 283 2
check "seed 283, two processes: not flagged" test -z "$(grep "$reason" err283.txt)"
# In process groups the reason travels with the year's fits to world process 0, which writes the
# record and the warning.
OUT="$WORK/out_groups.txt"; ERR="$WORK/err_groups.txt"
run_group 2 -d s89/ -gender 1 -startyear 2019 -endyear 2019 -baseyear 1976 -groupsize 1 \
  -outdir groups
check "seed 89, groups of one: flagged on standard error" grep -q "$reason" "$ERR"
check "seed 89, groups of one: the record has the reason" \
  grep -q 'counterfactuals r2 to r4 extrapolate.*column 14 = 6' groups/run_1.json
# -basecentring 1 removes the cause: the base year's logits see the year's rows centred at the
# base year's shares, and seed 89's participation component falls from 538.7 to that of an
# ordinary sample (the check does not run then).
OUT="$WORK/out_bc.txt"; ERR="$WORK/err_bc.txt"
run_group 1 -d s89/ -gender 1 -startyear 2019 -endyear 2019 -baseyear 1976 -basecentring 1 -outdir bc
check "-basecentring 1: exits 0" test "$STATUS" -eq 0
check "-basecentring 1: r1 as before, participation below 20" \
  awk '$1 == 2019 {exit !($2 == 782.758 && $2 - $3 < 20)}' "$OUT"
check "-basecentring 1: not flagged" test -z "$(grep "$reason" "$ERR")"
check "-basecentring 1: the record says so" grep -q '"base_centring": true' bc/run_1.json
# With integrated hours categories the base year's logits see the re-centred rows as well.
OUT="$WORK/out_bci.txt"; ERR="$WORK/err_bci.txt"
run_group 1 -d s89/ -gender 1 -startyear 2019 -endyear 2019 -baseyear 1976 -basecentring 1 \
  -integrate 1 -outdir bci
check "-basecentring 1 -integrate 1: participation below 20" \
  awk '$1 == 2019 {exit !($2 - $3 < 20)}' "$OUT"
finish
