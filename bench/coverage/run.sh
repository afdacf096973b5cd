#!/usr/bin/env bash
# Coverage of the report's bootstrap intervals, measured by Monte Carlo on the generator's
# population. A statistical check kept out of the test suite: a setting takes from minutes to an
# hour. docs/inference.md describes the method and holds the tables it made.
#
#   bench/coverage/run.sh --work DIR [--gender 1|2] [--year Y] [--base-year B] [--rows N]
#                         [--samples S] [--boot-samples S_B] [--iter R] [--weights 0|1]
#                         [--truth-rows N_T] [--truth-samples S_T] [--jobs J] [--procs P]
#                         [--seed-offset O] [--options "ESTIMATOR OPTIONS" --tag NAME]
#                         [--gap 0|1]
#                         [--split 1|2]
#
# The generator's population depends only on gender and year; its seed only seeds the engine, so
# seeds give independent samples of one population. For one setting the script
#   1. generates S independent samples (seeds O+1 .. O+S) of the year's and the base year's
#      table, N rows each (with --gap 1 the gender's and the other gender's table of the year,
#      each N rows, and every run compares them with -gap 1 instead of a base year); with --weights 1 a survey weight is appended to every row as column 20
#      (a log-normal draw, sd 0.5 on the log scale, independent of everything else in the row),
#      and the estimator runs with -weights 20;
#   2. estimates the truth: the mean point estimate of S_T samples of N_T rows (seeds 900001 ..),
#      without survey weights (weights independent of the data leave the population unchanged);
#   3. runs the estimator without bootstrap on samples S_B+1 .. S (single-process runs, J at a
#      time), and with bootstrap (R replications) on samples 1 .. S_B, each in P processes as P
#      process groups of one (-groupsize 1), one bootstrap run at a time; a bootstrap run's
#      results table holds that sample's point estimate;
#   4. prints the coverage tables (bench/coverage/coverage-summary, built with the benchmarks).
#
# --options adds estimator options to every run, the truth's included (an option that changes
# the estimator changes what it estimates); --tag names the setting's and the truth's folders
# apart from the runs without them.
#
# --split S runs the samples with -split S (the participation/hours split, docs/inference.md) and
# names the setting's folder for it ("-split2"). The truth is the one of -split 1: the second
# split removes a bias that vanishes with the rows and estimates what the first does, and its
# correction at 400,000 rows would cost minutes a table for nothing.
#
# DIR keeps every table and run: a second call with the same DIR and settings reuses every run
# that finished and repeats a run cut short, so a long setting can be stopped and resumed, or
# extended to more samples. Run it under `nice` on a shared machine.
set -euo pipefail

gender=2 year=2019 base=1976 rows=3000 samples=200 boot_samples=100 iterations=100 weights=0
truth_rows=400000 truth_samples=3 jobs=4 procs=4 offset=0 work="" options="" tag="" gap=0 split=1
while (($#)); do
  case "$1" in
    --work) work="$2" ;;
    --gender) gender="$2" ;;
    --year) year="$2" ;;
    --base-year) base="$2" ;;
    --rows) rows="$2" ;;
    --samples) samples="$2" ;;
    --boot-samples) boot_samples="$2" ;;
    --iter) iterations="$2" ;;
    --weights) weights="$2" ;;
    --truth-rows) truth_rows="$2" ;;
    --truth-samples) truth_samples="$2" ;;
    --jobs) jobs="$2" ;;
    --procs) procs="$2" ;;
    --seed-offset) offset="$2" ;;
    --options) options="$2" ;;
    --tag) tag="$2" ;;
    --gap) gap="$2" ;;
    --split) split="$2" ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$work" ] || { echo "--work DIR is needed" >&2; exit 2; }
((boot_samples >= 0 && boot_samples <= samples && samples >= 2 && iterations >= 2)) ||
  { echo "need 0 <= --boot-samples <= --samples, --samples >= 2 and --iter >= 2" >&2; exit 2; }

build="$(readlink -f "${BUILD_DIR:-build}")"
export PROGRAM="$build/earndecomp" GENERATE="$build/tools/generate/earndecomp-generate"
export SUMMARY="$build/bench/coverage-summary" MPIEXEC="${MPIEXEC:-mpiexec}"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# --jobs runs of --procs ranks side by side may outnumber the cores: waiting ranks yield theirs.
export OMPI_MCA_mpi_yield_when_idle=1
# Without a PSM fabric, the transports the library picks anyway; named, a launch starts 0.2 s sooner.
export OMPI_MCA_pml="${OMPI_MCA_pml:-ob1}"
export GENDER="$gender" YEAR="$year" BASE="$base" ITERATIONS="$iterations" WEIGHTS="$weights"
export GAP="$gap" OTHER="$((3 - gender))"
mkdir -p "$work"
work="$(readlink -f "$work")"
[ "$split" = 1 ] || [ "$split" = 2 ] || { echo "--split takes 1 or 2" >&2; exit 2; }
# The two sides of the comparison: the base year's table, or with --gap 1 the other gender's.
sides="b${base}"
[ "$gap" = 1 ] && sides="gap"
setting="g${gender}-y${year}-${sides}-n${rows}-w${weights}${tag:+-$tag}"
[ "$split" = 1 ] || setting="$setting-split$split"
export OPTIONS="$options" SAMPLE_OPTIONS="$options"
[ "$split" = 1 ] || SAMPLE_OPTIONS="$options -split $split"
export SETTING_DIR="$work/$setting" TRUTH_DIR="$work/truth-g${gender}-y${year}-${sides}-n${truth_rows}${tag:+-$tag}"
mkdir -p "$SETTING_DIR" "$TRUTH_DIR"

# tables DIR SEED ROWS WEIGHTED: the year's and the base year's tables in DIR.
tables() {
  local dir="$1" seed="$2" n="$3" weighted="$4"
  [ -s "$dir/.done" ] && return
  mkdir -p "$dir"
  if [ "$GAP" = 1 ]; then
    for g in "$GENDER" "$OTHER"; do
      "$GENERATE" --out "$dir" --gender "$g" --first-year "$YEAR" --last-year "$YEAR" \
        --rows "$n" --seed "$seed" >/dev/null
    done
  else
    for y in "$YEAR" "$BASE"; do
      "$GENERATE" --out "$dir" --gender "$GENDER" --first-year "$y" --last-year "$y" --rows "$n" \
        --seed "$seed" >/dev/null
    done
  fi
  if [ "$weighted" = 1 ]; then
    for f in "$dir"/data_*.txt; do
      # Box-Muller normal from two uniforms of awk's generator, seeded per table.
      awk -v s="$seed$(basename "$f" | tr -dc 0-9)" 'BEGIN {srand(s % 2147483647)}
        NR == 1 {print $1 "\t" ($2 + 1); next}
        {u = rand(); v = rand(); if (u < 1e-12) u = 1e-12
         printf "%s\t%.6f\n", $0, exp(0.5 * sqrt(-2 * log(u)) * cos(6.283185307179586 * v))}' \
        "$f" >"$f.tmp" && mv "$f.tmp" "$f"
    done
  fi
  echo done >"$dir/.done"
}

# The estimator's options that name the base side: -gap 1, or the base year.
comparison() { if [ "$GAP" = 1 ]; then echo "-gap 1"; else echo "-baseyear $BASE"; fi; }

# point DIR [truth]: one single-process run without bootstrap (the truth's without --split).
point() {
  local dir="$1" opts="$SAMPLE_OPTIONS"
  [ "${2:-}" = truth ] && opts="$OPTIONS"
  local table="$dir/run/results_noboot_${GENDER}_.txt"
  [ -s "$table" ] && [ "$(head -1 "$table" | cut -f1)" = "1" ] && return
  local extra=()
  [ "$WEIGHTS" = 1 ] && extra=(-weights 20)
  extra+=($opts)
  "$MPIEXEC" -n 1 "$PROGRAM" -d "$dir/data/" -gender "$GENDER" -startyear "$YEAR" -endyear "$YEAR" \
    $(comparison) -outdir "$dir/run" "${extra[@]}" >"$dir/point.out" 2>"$dir/point.err" ||
    echo "point run failed: $dir" >&2
}

# boot DIR P: one bootstrap run in P process groups of one.
boot() {
  local dir="$1" p="$2" file
  if [ "$GENDER" = 1 ]; then file="$dir/run/intermediate_file_bootstrap_males$YEAR.txt"
  else file="$dir/run/intermediate_file_bootstrap$YEAR.txt"; fi
  [ "$(head -1 "$file" 2>/dev/null | cut -f1)" = "$ITERATIONS" ] &&
    [ -s "$dir/run/results_noboot_${GENDER}_.txt" ] && return
  rm -rf "$dir/run"
  local extra=()
  [ "$WEIGHTS" = 1 ] && extra=(-weights 20)
  extra+=($SAMPLE_OPTIONS)
  "$MPIEXEC" --oversubscribe -n "$p" "$PROGRAM" -d "$dir/data/" -gender "$GENDER" -startyear "$YEAR" \
    -endyear "$YEAR" $(comparison) -bootstrap 1 -iter "$ITERATIONS" -groupsize 1 \
    -outdir "$dir/run" "${extra[@]}" >"$dir/boot.out" 2>"$dir/boot.err" ||
    echo "bootstrap run failed: $dir" >&2
}
export -f tables comparison point boot

start=$(date +%s)
# Truth: large samples, without survey weights, several at once when the machine allows.
for t in $(seq 1 "$truth_samples"); do echo "$TRUTH_DIR/t$t/data $((900000 + t))"; done |
  xargs -P "$jobs" -n 2 bash -c 'tables "$(dirname "$1")/data" "$2" '"$truth_rows"' 0 && point "$(dirname "$1")" truth' _
echo "truth: $(( $(date +%s) - start )) s" >&2
for s in $(seq 1 "$samples"); do echo "$SETTING_DIR/s$s $((offset + s))"; done |
  xargs -P "$((jobs * procs))" -n 2 bash -c 'tables "$1/data" "$2" '"$rows $weights"'' _
# The point runs of the samples that are not bootstrapped, J at a time, beside the bootstraps.
seq "$((boot_samples + 1))" "$samples" | sed "s|^|$SETTING_DIR/s|" |
  xargs -r -P "$jobs" -n 1 bash -c 'point "$1"' _ &
points=$!
for s in $(seq 1 "$boot_samples"); do boot "$SETTING_DIR/s$s" "$procs"; done
wait "$points"
echo "runs: $(( $(date +%s) - start )) s" >&2

# The summary reads the runs' files.
{
  echo "setting gender=$gender year=$year base=$([ "$gap" = 1 ] && echo "gap" || echo "$base") rows=$rows weights=$weights iter=$iterations${options:+ options=$options}$( [ "$split" = 1 ] || echo " split=$split")"
  for t in $(seq 1 "$truth_samples"); do echo "truth $TRUTH_DIR/t$t/run/results_noboot_${gender}_.txt"; done
  for s in $(seq 1 "$samples"); do
    d="$SETTING_DIR/s$s/run"
    if ((s <= boot_samples)); then
      if [ "$gender" = 1 ]; then b="$d/intermediate_file_bootstrap_males$year.txt"
      else b="$d/intermediate_file_bootstrap$year.txt"; fi
      echo "sample $d/results_noboot_${gender}_.txt $b"
    else
      echo "sample $d/results_noboot_${gender}_.txt"
    fi
  done
} >"$SETTING_DIR/manifest.txt"
if [ -x "$SUMMARY" ]; then "$SUMMARY" "$SETTING_DIR/manifest.txt"; else
  echo "build the benchmarks for $SUMMARY; the manifest is $SETTING_DIR/manifest.txt" >&2; fi
