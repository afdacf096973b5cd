#!/usr/bin/env bash
# Does the bootstrap by cluster measure the sampling noise of a clustered sample, where the row
# bootstrap does not? A Monte Carlo check kept out of the test suite (it takes minutes).
#
#   bench/cluster-spread.sh [--samples S] [--boot-samples B] [--iter R] [--rows N]
#                           [--cluster-size C] [--effect SD] [--strata H] [--jobs J] [--keep DIR]
#
# It generates S independent pairs of tables (women, 2019 against the base year 1976, N rows each,
# seeds 2001..2000+S) whose rows come in clusters of C persons sharing a random effect of standard
# deviation SD on working and on the log wage, the clusters dealt to H strata (generator options
# --cluster-size, --cluster-effect, --strata; cluster code in column 20, stratum in 21). The
# standard deviation of a quantity's point estimates over the S pairs is its true sampling spread.
# On the first B pairs it runs the bootstrap with R replications twice: by cluster within strata
# (-cluster 20 -strata 21) and row by row (the plain bootstrap), and takes the root of the mean
# bootstrap variance over the B pairs. Quantities: r3 - r4 (wage structure) and r1 - r5 (the whole
# change). Each figure comes with its Monte Carlo standard error: sd / sqrt(2 (S - 1)) for the
# spread, and for a bootstrap figure the delta-method error of the root of a mean of B variances.
#
# J single-process runs go at once (default 4), under nice. BUILD_DIR (default build) holds the
# estimator and the generator. With --keep DIR the tables and runs stay in DIR and finished runs
# are reused by a second call with the same settings.
set -euo pipefail

samples=100
boot_samples=20
iterations=100
rows=2000
cluster_size=20
effect=0.5
strata=2
jobs=4
keep=""
while (($#)); do
  case "$1" in
    --samples) samples="$2"; shift 2 ;;
    --boot-samples) boot_samples="$2"; shift 2 ;;
    --iter) iterations="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --cluster-size) cluster_size="$2"; shift 2 ;;
    --effect) effect="$2"; shift 2 ;;
    --strata) strata="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
((boot_samples >= 2 && boot_samples <= samples && iterations >= 2)) ||
  { echo "need 2 <= --boot-samples <= --samples and --iter >= 2" >&2; exit 2; }

build="$(readlink -f "${BUILD_DIR:-build}")"
export PROGRAM="$build/earndecomp"
export GENERATE="$build/tools/generate/earndecomp-generate"
export MPIEXEC="${MPIEXEC:-mpiexec}"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export ROWS="$rows" ITERATIONS="$iterations" CLUSTER_SIZE="$cluster_size" EFFECT="$effect"
export STRATA="$strata"
if [ -n "$keep" ]; then
  mkdir -p "$keep"; export WORK="$(readlink -f "$keep")"
else
  export WORK="$(mktemp -d)"; trap 'rm -rf "$WORK"' EXIT
fi

# generate SAMPLE: the sample's two tables in $WORK/s<sample>/data/.
generate() {
  local dir="$WORK/s$1/data"
  [ -s "$dir/.done" ] && return
  mkdir -p "$dir"
  for year in 1976 2019; do
    "$GENERATE" --out "$dir" --gender 2 --first-year "$year" --last-year "$year" --rows "$ROWS" \
      --seed $((2000 + $1)) --cluster-size "$CLUSTER_SIZE" --cluster-effect "$EFFECT" \
      --strata "$STRATA" >/dev/null
  done
  echo done >"$dir/.done"
}

# run KIND SAMPLE: prints "KIND SAMPLE" and its figures. point: r1..r5; cluster, row: the
# bootstrap standard deviations of r3 - r4 and r1 - r5 over the replications.
run() {
  local kind="$1" sample="$2"
  local dir="$WORK/s$sample/$kind"
  mkdir -p "$dir" && cd "$dir"
  local common=(-d "$WORK/s$sample/data/" -gender 2 -startyear 2019 -endyear 2019 -baseyear 1976)
  case "$kind" in
    point)
      [ -s results_noboot_2_.txt ] ||
        nice -n 10 "$MPIEXEC" -n 1 "$PROGRAM" "${common[@]}" >stdout.txt 2>stderr.txt
      echo "$kind $sample $(sed -n 2p results_noboot_2_.txt)" ;;
    cluster|row)
      local design=()
      [ "$kind" = cluster ] && design=(-cluster 20 -strata 21)
      local file=intermediate_file_bootstrap2019.txt
      [ "$(head -1 "$file" 2>/dev/null | cut -f1)" = "$ITERATIONS" ] ||
        nice -n 10 "$MPIEXEC" -n 1 "$PROGRAM" "${common[@]}" -bootstrap 1 -iter "$ITERATIONS" \
          "${design[@]}" >stdout.txt 2>stderr.txt
      echo "$kind $sample $(awk 'NR > 1 {a = $4 - $5; b = $2 - $6; sa += a; qa += a * a
                                         sb += b; qb += b * b; n++}
        END {printf "%.10g %.10g", sqrt((qa - sa * sa / n) / (n - 1)), sqrt((qb - sb * sb / n) / (n - 1))}' "$file")" ;;
  esac
}
export -f generate run

start=$(date +%s)
seq 1 "$samples" | xargs -P "$jobs" -n 1 bash -c 'generate "$@"' _
{
  for s in $(seq 1 "$boot_samples"); do echo "cluster $s"; echo "row $s"; done
  for s in $(seq 1 "$samples"); do echo "point $s"; done
} | xargs -P "$jobs" -n 2 bash -c 'run "$@"' _ >"$WORK/figures.txt"
seconds=$(($(date +%s) - start))

echo "bootstrap standard deviation against the spread of the point estimates over $samples"
echo "independent clustered samples of $rows rows (women, 2019 against 1976; clusters of"
echo "$cluster_size, effect sd $effect, $strata strata), bootstrap on $boot_samples of them with"
echo "$iterations replications; $seconds s with $jobs runs at once on $(nproc) shared cores"
echo
awk -v S="$samples" '
  $1 == "point" { a = $6 - $7; b = $4 - $8; n++; sa += a; qa += a * a; sb += b; qb += b * b }
  $1 != "point" { k = $1; m[k]++; va[k] += $3 * $3; qva[k] += $3 ^ 4; vb[k] += $4 * $4; qvb[k] += $4 ^ 4 }
  function sd(s, q, c) { return sqrt((q - s * s / c) / (c - 1)) }
  # Root of the mean of c variances (sum s, sum of squares q) and its delta-method error.
  function root(s, c) { return sqrt(s / c) }
  function root_se(s, q, c) { return sd(s, q, c) / sqrt(c) / (2 * sqrt(s / c)) }
  function verdict(r) { return (r >= 0.9 && r <= 1.1) ? "within 10%" : "off by more than 10%" }
  function line(name, t, tse, s, q, kind,   c, r) {
    c = m[kind]; r = root(s, c) / t
    return sprintf(" %.3f (+-%.3f), ratio %.2f, %s |", root(s, c), root_se(s, q, c), r, verdict(r))
  }
  END {
    ta = sd(sa, qa, n); tb = sd(sb, qb, n)
    ea = ta / sqrt(2 * (n - 1)); eb = tb / sqrt(2 * (n - 1))
    printf "| quantity | spread over %d samples (+-MC se) | bootstrap by cluster, %d samples | row bootstrap, %d samples |\n", n, m["cluster"], m["row"]
    printf "|---|---|---|---|\n"
    printf "| r3 - r4 | %.3f (+-%.3f) |%s%s\n", ta, ea, line("c", ta, ea, va["cluster"], qva["cluster"], "cluster"), line("r", ta, ea, va["row"], qva["row"], "row")
    printf "| r1 - r5 | %.3f (+-%.3f) |%s%s\n", tb, eb, line("c", tb, eb, vb["cluster"], qvb["cluster"], "cluster"), line("r", tb, eb, vb["row"], qvb["row"], "row")
  }' "$WORK/figures.txt"
