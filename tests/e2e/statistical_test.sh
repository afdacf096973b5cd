#!/usr/bin/env bash
# A statistical check on simulated data whose structure is known (see the sample-data section of
# the README): 2019 against 1976 with 20,000 people per table.
#
# r1 and r5 are means of modelled earnings (hours category x predicted hourly wage) and should be
# close to the observed means of (hours category x hourly wage) of the year and the base year.
# They are not equal: the categories are redrawn from the fitted hours logits, and a linear wage
# equation for log-normal wages misstates the covariance of hours and wages. Measured over seeds
# and both genders the fitted means lie 1.5% to 4% above the observed ones; the check allows 6%.
#
# Directions implied by the simulation from 1976 to 2019: women's participation and hours rise and
# the wage level rises for both genders, so for women r1 > r2 > r3 > r4, for men r3 > r4, and for
# both the year's fitted value exceeds the base year's.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"

# observed_mean FILE: mean over all rows of trunc(col 9 x col 10 / 100), at most K - 1 = 30,
# times the wage of column 12 when column 16 is positive (0 otherwise).
observed_mean() {
  awk 'NR > 1 {h = $10 * $11 / 100; c = int(h); if (c > 30) c = 30; w = ($17 > 0) ? $13 : 0
               s += c * w; n++} END {printf "%.10g", s / n}' "$1"
}
within() { awk -v a="$1" -v b="$2" -v tol="$3" 'BEGIN {d = a / b - 1; exit !(d < tol && d > -tol)}'; }
greater() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a > b)}'; }

for gender in 2 1; do
  name=$([ "$gender" = 1 ] && echo males || echo females)
  data="$WORK/data$gender/"
  for year in 1976 2019; do
    "$GENERATE" --out "$data" --gender "$gender" --first-year "$year" --last-year "$year" \
      --rows 20000 --seed 11 >/dev/null
  done
  run_group 2 -d "$data" -gender "$gender" -startyear 2019 -endyear 2019 -baseyear 1976
  check "gender $gender: run exits 0" test "$STATUS" -eq 0
  read -r _ r1 r2 r3 r4 r5 < <(sed -n 2p "results_noboot_${gender}_.txt")
  obs_year=$(observed_mean "$data/data_2019_${name}_2020_MR_1.txt")
  obs_base=$(observed_mean "$data/data_1976_${name}_2020_MR_1.txt")
  echo "gender $gender: r1..r5 = $r1 $r2 $r3 $r4 $r5; observed 2019 $obs_year, 1976 $obs_base"
  check "gender $gender: r1 within 6% of the observed 2019 mean" within "$r1" "$obs_year" 0.06
  check "gender $gender: r5 within 6% of the observed 1976 mean" within "$r5" "$obs_base" 0.06
  check "gender $gender: the fitted value rose from 1976 (r1 > r5)" greater "$r1" "$r5"
  check "gender $gender: base-year wages lower it (r3 > r4)" greater "$r3" "$r4"
  if [ "$gender" = 2 ]; then
    check "women: base-year participation lowers it (r1 > r2)" greater "$r1" "$r2"
    check "women: base-year hours lower it (r2 > r3)" greater "$r2" "$r3"
  fi
done

finish
