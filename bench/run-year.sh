#!/usr/bin/env bash
# Whole-program benchmark of one year's analysis: a year against a different base year, timed in
# process groups of several sizes, with the peak memory of every process. Not a test.
#
#   bench/run-year.sh [ROWS] [--iter R] [--procs "1 2 4 8"] [--year Y] [--base-year B]
#                     [--gender G] [--seed S] [--repeat N] [--keep DIR] [--integrate]
#
# --integrate runs the estimator with -integrate 1 (hours categories as their expectation over
# the PIT value, no PIT draws). ROWS (default 50000) rows per table, generated once by earndecomp-generate and reused. Without
# --iter the run is one replication without bootstrap and its seconds are the wall time of the
# whole program (start-up and reading both tables included). With --iter R (R >= 2) the run is
# -bootstrap 1 -iter R and the seconds per replication are the spacing of its R result lines,
# (t_R - t_1) / (R - 1), which leaves the fixed costs out. Speed-up = seconds with 1 process /
# seconds with P (the first size listed, 1 by default, is the reference). With --repeat N each
# group size runs N times and the fastest run is shown, which damps the noise of a shared
# machine. startup_s is the wall time of the same command analysing no year (-startyear one
# past -endyear): launcher, process start-up and reading the base-year table, the part of a run
# that more processes do not shorten. Peak memory is each process's maximum resident set (GNU time %M or VmHWM);
# the table shows the largest and the smallest over the group. The same settings as the other
# benchmark scripts apply (BUILD_DIR, BENCH_DATA, BENCH_TIMEOUT, MPIEXEC_FLAGS: see
# bench/scale/common.sh).
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

rows=50000
iterations=0
procs="1 2 4 8"
year=2019
base_year=1976
gender=2
seed=1
repeat=1
keep=""
integrate=0
while (($#)); do
  case "$1" in
    --iter) iterations="$2"; shift 2 ;;
    --procs) procs="$2"; shift 2 ;;
    --year) year="$2"; shift 2 ;;
    --base-year) base_year="$2"; shift 2 ;;
    --gender) gender="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --integrate) integrate=1; shift ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    [0-9]*) rows="$1"; shift ;;
    *) die "unknown argument '$1' (see --help)" ;;
  esac
done
[[ "$year" != "$base_year" ]] || die "the year and the base year must differ"
if ((iterations == 1)); then die "--iter needs at least 2 replications"; fi

program=$(find_program earndecomp)
data=$(ensure_tables "$rows" "$gender" "$seed" "$year" "$base_year")
work="${keep:-$(mktemp -d "${TMPDIR:-/tmp}/earndecomp-run-year.XXXXXX")}"
mkdir -p "$work"

args=(-d "$data" -gender "$gender" -startyear "$year" -endyear "$year" -baseyear "$base_year")
((integrate == 0)) || args+=(-integrate 1)
mode="one replication without bootstrap (whole-program wall time)"
if ((iterations >= 2)); then
  args+=(-bootstrap 1 -iter "$iterations")
  mode="-bootstrap 1 -iter $iterations (spacing of the replication lines)"
fi

echo "one year's analysis: $rows rows per table, gender $gender, year $year against base year $base_year"
echo "mode: $mode; fastest of $repeat run(s) per group size"
echo "$(machine_line)"
echo "program: $program"
echo "command: mpiexec --oversubscribe $mpiexec_flags -n P $program ${args[*]}"
echo
printf '%-10s %10s %10s %14s %9s %15s %15s\n' processes startup_s wall_s s_per_repl speed_up \
  peak_MiB_max peak_MiB_min

one=""
: >"$work/summary"
for p in $procs; do
  best_dir=""
  best=""
  for ((r = 1; r <= repeat; ++r)); do
    run_dir="$work/p$p-run$r"
    if ! run_group "$p" "$run_dir" "$program" "${args[@]}"; then
      echo "run with $p processes failed; see $run_dir/stderr" >&2
      exit 1
    fi
    per=$(seconds_per_replication "$run_dir")
    if [[ -z "$best" ]] || awk -v a="$per" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best="$per"
      best_dir="$run_dir"
    fi
  done
  startup_args=(-d "$data" -gender "$gender" -startyear "$((year + 1))" -endyear "$year"
    -baseyear "$base_year")
  ((integrate == 0)) || startup_args+=(-integrate 1)
  run_group "$p" "$work/p$p-startup" "$program" "${startup_args[@]}" ||
    die "start-up run with $p processes failed; see $work/p$p-startup/stderr"
  [[ -n "$one" ]] || one="$best"
  speed=$(awk -v a="$one" -v b="$best" 'BEGIN { printf "%.2f", a / b }')
  read -r mx mn < <(rss_range_mib "$best_dir")
  printf '%-10s %10s %10s %14s %9s %15s %15s\n' "$p" "$(cat "$work/p$p-startup/wall")" \
    "$(cat "$best_dir/wall")" "$best" "$speed" "$mx" "$mn"
  echo "$p $best $speed $mx $mn" >>"$work/summary"
done
echo
awk 'BEGIN { want[4] = 3.2; want[8] = 6 }
     ($1 in want) { printf "target at %d processes: speed-up %.1f; measured %.2f: %s\n", $1, want[$1], $3,
                            ($3 >= want[$1] ? "met" : "not met") }' "$work/summary"
echo "results and logs: $work"
