#!/usr/bin/env bash
# Precision and recall of the extrapolation flag, measured by Monte Carlo on the generator's
# population (docs/inference.md, "The extrapolation flag"). Point estimates only, so a sample at
# 3,000 rows costs well under a second.
#
#   bench/coverage/extrapolation.sh --work DIR [--gender 1|2] [--year Y] [--base-year B]
#                                   [--rows N] [--samples S] [--seed-offset O] [--jobs J]
#
# For samples with the generator's seeds O+1 .. O+S (year's and base year's table, N rows each,
# no survey weights) the script runs the estimator once without bootstrap and with
# -extrapolationcheck 1, which shows how far r2, r3 and r4 move when the base year's threshold
# logits' linear predictors are clamped to the range they take over the base year's own rows,
# each move also in the run's own standard error, and whether the run is flagged. It then prints
#   - the Monte Carlo spread of r2, r3 and r4 over the samples, as the robust SD 1.4826 x MAD
#     (blow-ups inflate the plain SD, which is printed beside it);
#   - the calibration: that robust SD divided by the median of the runs' standard errors (a
#     ratio of 1 means the runs' SEs match the sampling spread; kExtrapolationScale in
#     estimation/Extrapolation.h is the ratio measured on a separate set of seeds);
#   - a blow-up: a sample in which some r_k moves by more than two robust SDs when clamped;
#   - precision and recall of the flag, and of the former rule (more than 10% of the year's
#     weight outside the range under some logit), with Monte Carlo standard errors
#     sqrt(p (1 - p) / n), and the count of flagged samples whose largest move is below one
#     robust SD.
# DIR keeps every table and run; a second call reuses them. Run it under `nice` on a shared
# machine.
set -euo pipefail

gender=1 year=2019 base=1976 rows=3000 samples=200 offset=0 jobs=4 work=""
while (($#)); do
  case "$1" in
    --work) work="$2" ;;
    --gender) gender="$2" ;;
    --year) year="$2" ;;
    --base-year) base="$2" ;;
    --rows) rows="$2" ;;
    --samples) samples="$2" ;;
    --seed-offset) offset="$2" ;;
    --jobs) jobs="$2" ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$work" ] || { echo "--work DIR is needed" >&2; exit 2; }
((samples >= 2)) || { echo "--samples needs at least 2" >&2; exit 2; }

build="$(readlink -f "${BUILD_DIR:-build}")"
export PROGRAM="$build/earndecomp" GENERATE="$build/tools/generate/earndecomp-generate"
export MPIEXEC="${MPIEXEC:-mpiexec}" OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export GENDER="$gender" YEAR="$year" BASE="$base" ROWS="$rows"
mkdir -p "$work"
setting="$(readlink -f "$work")/g${gender}-y${year}-b${base}-n${rows}"
mkdir -p "$setting"

# sample SEED: tables and one point run with the check's line in check.txt.
sample() {
  local dir="$SETTING/s$1"
  [ -s "$dir/check.txt" ] && return
  mkdir -p "$dir"
  for y in "$YEAR" "$BASE"; do
    "$GENERATE" --out "$dir/data" --gender "$GENDER" --first-year "$y" --last-year "$y" \
      --rows "$ROWS" --seed "$1" >/dev/null
  done
  "$MPIEXEC" -n 1 "$PROGRAM" -d "$dir/data/" -gender "$GENDER" -startyear "$YEAR" -endyear "$YEAR" \
    -baseyear "$BASE" -outdir "$dir/run" -extrapolationcheck 1 >"$dir/point.out" 2>"$dir/point.err" ||
    { echo "run failed: $dir" >&2; return; }
  grep '^Extrapolation check: ' "$dir/point.err" >"$dir/check.txt" || echo "no check line: $dir" >&2
}
export SETTING="$setting"
export -f sample
start=$(date +%s)
seq "$((offset + 1))" "$((offset + samples))" | xargs -P "$jobs" -n 1 bash -c 'sample "$1"' _
echo "runs: $(( $(date +%s) - start )) s" >&2

# One line per sample: seed, r2 r3 r4 (results table), move and SE of r2, r3, r4, share outside,
# flagged (1/0).
for s in $(seq "$((offset + 1))" "$((offset + samples))"); do
  d="$setting/s$s"
  [ -s "$d/check.txt" ] || continue
  printf '%s %s ' "$s" "$(tail -n 1 "$d/run/results_noboot_${gender}_.txt" | cut -f3-5 | tr '\t' ' ')"
  perl -ne 'if (/r2 (\S+) \(\S+ SE of ([^)]+)\), r3 (\S+) \(\S+ SE of ([^)]+)\), r4 (\S+) \(\S+ SE of ([^)]+)\); ([0-9.]+)% .*; (not flagged|flagged)$/) {
      print "$1 $2 $3 $4 $5 $6 ", $7 / 100, " ", ($8 eq "flagged" ? 1 : 0), "\n" }' "$d/check.txt"
done >"$setting/moves.txt"

# robust_sd COLUMN: 1.4826 x the median absolute deviation of a column of moves.txt.
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
robust_sd() {
  local m
  m=$(awk -v c="$1" '{print $c}' "$setting/moves.txt" | median)
  awk -v c="$1" -v m="$m" '{d = $c - m; print (d < 0 ? -d : d)}' "$setting/moves.txt" | median |
    awk '{print 1.4826 * $1}'
}
sd2=$(robust_sd 2) sd3=$(robust_sd 3) sd4=$(robust_sd 4)
se2=$(awk '{print $6}' "$setting/moves.txt" | median)
se3=$(awk '{print $8}' "$setting/moves.txt" | median)
se4=$(awk '{print $10}' "$setting/moves.txt" | median)
echo "setting gender=$gender year=$year base=$base rows=$rows seeds $((offset + 1))..$((offset + samples))"
awk -v sd2="$sd2" -v sd3="$sd3" -v sd4="$sd4" -v se2="$se2" -v se3="$se3" -v se4="$se4" '
  function abs(x) { return x < 0 ? -x : x }
  function prop(k, n) { return n ? sprintf("%.3f (%.3f) [%d of %d]", k / n, sqrt((k / n) * (1 - k / n) / n), k, n) : "- [0 of 0]" }
  { n++; sd[2] = sd2; sd[3] = sd3; sd[4] = sd4
    for (k = 2; k <= 4; k++) { x = $(k); s1[k] += x; s2[k] += x * x }
    big = 0
    for (k = 2; k <= 4; k++) { m = abs($(5 + 2 * (k - 2))) / sd[k]; if (m > big) big = m }
    blow = big > 2; flag = $12; old = $11 > 0.10
    blows += blow; flags += flag; olds += old
    tp += blow && flag; otp += blow && old
    small += flag && big < 1; osmall += old && big < 1 }
  END {
    printf "samples %d\n", n
    split("r2 r3 r4", name, " "); se[2] = se2; se[3] = se3; se[4] = se4
    for (k = 2; k <= 4; k++) {
      mean = s1[k] / n; plain = sqrt((s2[k] - n * mean * mean) / (n - 1))
      printf "%s: robust SD %.4g (plain SD %.4g); median run SE %.4g; robust SD / run SE %.3f\n",
        name[k - 1], sd[k], plain, se[k], sd[k] / se[k]
    }
    printf "blow-ups (some r_k moves by more than 2 robust SDs when clamped): %d of %d\n", blows, n
    printf "flag:        flagged %d, precision %s, recall %s, flagged with moves below 1 SD: %d\n",
      flags, prop(tp, flags), prop(tp, blows), small
    printf "former rule: flagged %d, precision %s, recall %s, flagged with moves below 1 SD: %d\n",
      olds, prop(otp, olds), prop(otp, blows), osmall
  }' "$setting/moves.txt"
