#!/usr/bin/env bash
# Does the bootstrap measure the sampling noise of the estimates? A statistical check kept out of
# the test suite because it takes minutes, not seconds.
#
#   bench/bootstrap-spread.sh [--samples S] [--boot-samples B] [--iter R] [--rows N] [--jobs J]
#                             [--genders "2 1"] [--keep DIR]
#
# For each gender it generates S independent pairs of tables (2019 and the base year 1976, N rows
# each, seeds 1001..1000+S) from the same simulated population, and runs the estimator on each
# pair without bootstrap: the standard deviation of a quantity's point estimates over the S
# pairs is its true sampling spread. On the first B pairs it then runs the bootstrap with R
# replications twice, with the default weighted wage regression and with -wageweights 0 (the
# unweighted regression), and takes the bootstrap standard deviation of the quantity over the R
# replications; the table shows the root of the mean bootstrap variance over the B pairs and its
# ratio to the true spread. The quantities are r3 - r4 (the part of the change that the wage
# coefficients carry) and r1 - r5 (the whole change from 1976 to 2019). A sound bootstrap gives
# ratios near 1; within 0.85..1.15 is counted as a pass.
#
# The ratio's own noise: the true spread from S pairs has a relative standard error of about
# 1 / sqrt(2 (S - 1)) (5% for S = 200); the bootstrap figure, pooled over B x R replications,
# about 1 / sqrt(2 B R) plus the variation between pairs.
#
# The README quotes a run of 160 samples, bootstrap on 8 (women, 80 replications) and 6 (men, 40
# replications): about 4 minutes of an idle machine's 4 cores at 0.45 s a replication, close to
# an hour on the shared machine it ran on. The defaults (200 samples, 20 bootstrapped, 80
# replications) need about 15 idle minutes.
#
# J single-process runs go at once (default 4). BUILD_DIR (default build) holds the estimator and
# the generator. With --keep DIR the tables and runs stay in DIR, and a second call with the
# same DIR and settings reuses every run that finished (a run cut short is repeated), so a long
# check can be stopped and resumed, or extended to more samples.
set -euo pipefail

samples=200
boot_samples=20
iterations=80
rows=5000
jobs=4
genders="2 1"
keep=""
while (($#)); do
  case "$1" in
    --samples) samples="$2"; shift 2 ;;
    --boot-samples) boot_samples="$2"; shift 2 ;;
    --iter) iterations="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --genders) genders="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
((boot_samples >= 1 && boot_samples <= samples && samples >= 2 && iterations >= 2)) ||
  { echo "need 1 <= --boot-samples <= --samples, --samples >= 2 and --iter >= 2" >&2; exit 2; }

build="$(readlink -f "${BUILD_DIR:-build}")"
export PROGRAM="$build/earndecomp"
export GENERATE="$build/tools/generate/earndecomp-generate"
export MPIEXEC="${MPIEXEC:-mpiexec}"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export ROWS="$rows" ITERATIONS="$iterations"
if [ -n "$keep" ]; then
  mkdir -p "$keep"; export WORK="$(readlink -f "$keep")"
else
  export WORK="$(mktemp -d)"; trap 'rm -rf "$WORK"' EXIT
fi

# generate GENDER SAMPLE: the sample's two tables in $WORK/g<gender>/s<sample>/data/.
generate() {
  local dir="$WORK/g$1/s$2/data"
  [ -s "$dir/.done" ] && return
  mkdir -p "$dir"
  for year in 1976 2019; do
    "$GENERATE" --out "$dir" --gender "$1" --first-year "$year" --last-year "$year" \
      --rows "$ROWS" --seed $((1000 + $2)) >/dev/null
  done
  echo "$ROWS" >"$dir/.done"
}

# run KIND GENDER SAMPLE: one single-process run; prints "KIND GENDER SAMPLE" and its figures.
#   point: the point estimates r1..r5;
#   boot1, boot0: the bootstrap standard deviations of r3 - r4 and r1 - r5 over the
#                 replications, with the weighted (1) or unweighted (0) wage regression.
run() {
  local kind="$1" gender="$2" sample="$3"
  local dir="$WORK/g$gender/s$sample/$kind"
  mkdir -p "$dir" && cd "$dir"
  local common=(-d "$WORK/g$gender/s$sample/data/" -gender "$gender" -startyear 2019 -endyear 2019
                -baseyear 1976)
  # A run whose output is complete in a kept folder (--keep) is not repeated.
  case "$kind" in
    point)
      [ -s "results_noboot_${gender}_.txt" ] ||
        "$MPIEXEC" -n 1 "$PROGRAM" "${common[@]}" >stdout.txt 2>stderr.txt
      echo "$kind $gender $sample $(sed -n 2p "results_noboot_${gender}_.txt")" ;;
    boot*)
      local file=intermediate_file_bootstrap2019.txt
      [ "$gender" = 1 ] && file=intermediate_file_bootstrap_males2019.txt
      [ "$(head -1 "$file" 2>/dev/null | cut -f1)" = "$ITERATIONS" ] ||
        "$MPIEXEC" -n 1 "$PROGRAM" "${common[@]}" -bootstrap 1 -iter "$ITERATIONS" \
          -wageweights "${kind#boot}" >stdout.txt 2>stderr.txt
      echo "$kind $gender $sample $(awk 'NR > 1 {a = $4 - $5; b = $2 - $6; sa += a; qa += a * a
                                                 sb += b; qb += b * b; n++}
        END {printf "%.10g %.10g", sqrt((qa - sa * sa / n) / (n - 1)), sqrt((qb - sb * sb / n) / (n - 1))}' "$file")" ;;
  esac
}
export -f generate run

start=$(date +%s)
for g in $genders; do for s in $(seq 1 "$samples"); do echo "$g $s"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'generate "$@"' _
{
  # The long bootstrap runs first, so that the short point runs fill the gaps at the end.
  for g in $genders; do
    for s in $(seq 1 "$boot_samples"); do echo "boot1 $g $s"; echo "boot0 $g $s"; done
  done
  for g in $genders; do for s in $(seq 1 "$samples"); do echo "point $g $s"; done; done
} | xargs -P "$jobs" -n 3 bash -c 'run "$@"' _ >"$WORK/figures.txt"
seconds=$(($(date +%s) - start))

echo "bootstrap standard deviation against the spread of the point estimates over independent"
echo "samples: $samples samples of $rows rows (2019 against 1976), bootstrap on $boot_samples of them"
echo "with $iterations replications; $seconds s with $jobs runs at once on $(nproc) cores"
echo
awk '
  $1 == "point" { g = $2; a = $7 - $8; b = $5 - $9
                  n[g]++; sa[g] += a; qa[g] += a * a; sb[g] += b; qb[g] += b * b }
  $1 ~ /^boot/  { k = $1 SUBSEP $2; m[k]++; va[k] += $4 * $4; vb[k] += $5 * $5 }
  function sd(s, q, c) { return sqrt((q - s * s / c) / (c - 1)) }
  function verdict(r) { return (r >= 0.85 && r <= 1.15) ? "within 15%" : "off by more than 15%" }
  END {
    printf "| gender | quantity | spread over samples | weighted bootstrap (ratio) | unweighted bootstrap, -wageweights 0 (ratio) |\n"
    printf "|---|---|---|---|---|\n"
    for (g = 2; g >= 1; g--) {
      if (!(g in n)) continue
      name = g == 2 ? "women" : "men"
      true_a = sd(sa[g], qa[g], n[g]); true_b = sd(sb[g], qb[g], n[g])
      wa = sqrt(va["boot1" SUBSEP g] / m["boot1" SUBSEP g]); ua = sqrt(va["boot0" SUBSEP g] / m["boot0" SUBSEP g])
      wb = sqrt(vb["boot1" SUBSEP g] / m["boot1" SUBSEP g]); ub = sqrt(vb["boot0" SUBSEP g] / m["boot0" SUBSEP g])
      printf "| %s | r3 - r4 | %.3f | %.3f (%.2f, %s) | %.3f (%.2f, %s) |\n", name, true_a, wa, wa / true_a, verdict(wa / true_a), ua, ua / true_a, verdict(ua / true_a)
      printf "| %s | r1 - r5 | %.3f | %.3f (%.2f, %s) | %.3f (%.2f, %s) |\n", name, true_b, wb, wb / true_b, verdict(wb / true_b), ub, ub / true_b, verdict(ub / true_b)
    }
  }' "$WORK/figures.txt"
