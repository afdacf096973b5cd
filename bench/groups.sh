#!/usr/bin/env bash
# Whole-program benchmark of a bootstrap in process groups: replications per second for one
# study year at ROWS rows per table, with the processes of the machine laid out as one process,
# one group of all of them, groups of one, and mixed layouts, with the peak memory of every
# process. Not a test.
#
#   bench/groups.sh [ROWS] [--layouts "1x1 1x15 15x1 5x3"] [--per-group R] [--repeat N]
#
# A layout GxP runs G groups of P processes (-groupsize P on G*P processes). Each layout runs
# R replications per group (default 6, and at least 6 for a single group), so every layout works
# about equally long. A bootstrap year is its bootstrap replications and one replication without
# draws (the point estimate), which costs as much: the run has G*R - 1 bootstrap replications, so
# that every group runs R replications and none waits for the others at the end (in a study each
# group runs hundreds, and the last few do not count). The rate is the G*R replications over
# (wall time - start-up), where start-up is the wall time of the same layout analysing no year
# (launch, process start, reading the base table and the checksums of the run record); speed-up
# is the rate over that of 1x1. With --repeat N each layout runs N times and the fastest is kept.
# The settings of bench/scale/common.sh apply (BUILD_DIR, BENCH_DATA, BENCH_TIMEOUT,
# MPIEXEC_FLAGS).
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

rows=50000
layouts="1x1 1x15 15x1 5x3"
per_group=6
repeat=1
while (($#)); do
  case "$1" in
    --layouts) layouts="$2"; shift 2 ;;
    --per-group) per_group="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    [0-9]*) rows="$1"; shift ;;
    *) die "unknown argument $1" ;;
  esac
done

program=$(find_program earndecomp)
data=$(ensure_tables "$rows" 2 1 1976 2019)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
study=(-d "$data" -gender 2 -startyear 2019 -endyear 2019 -baseyear 1976 -bootstrap 1)

machine_line
echo "rows per table: $rows; one study year (2019 against 1976); $(git -C "$bench_root" describe --always --dirty 2>/dev/null || echo unknown)"
printf '%-7s %6s %6s %9s %10s %10s %9s %14s\n' layout procs reps wall_s startup_s reps_per_s speed_up "rss_mib max/min"
reference=""
for layout in $layouts; do
  groups="${layout%x*}"; size="${layout#*x}"
  procs=$((groups * size))
  reps=$((groups * per_group))
  ((groups == 1 && reps < 6)) && reps=6
  iter=$((reps - 1))
  run_group "$procs" "$work/startup" "$program" "${study[@]}" -iter "$iter" -groupsize "$size" \
    -startyear 2020 >/dev/null || die "$layout: start-up run failed"
  startup=$(cat "$work/startup/wall")
  best=""
  for _ in $(seq 1 "$repeat"); do
    rm -rf "$work/run"
    run_group "$procs" "$work/run" "$program" "${study[@]}" -iter "$iter" -groupsize "$size" ||
      die "$layout: run failed (see $work/run/stderr)"
    wall=$(cat "$work/run/wall")
    if [[ -z "$best" ]] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$wall
      rss=$(rss_range_mib "$work/run")
    fi
  done
  rate=$(awk -v r="$reps" -v w="$best" -v s="$startup" 'BEGIN { printf "%.3f", r / (w - s) }')
  [[ -z "$reference" ]] && reference=$rate
  speed=$(awk -v a="$rate" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')
  printf '%-7s %6d %6d %9.2f %10.2f %10s %9s %14s\n' "$layout" "$procs" "$reps" "$best" "$startup" \
    "$rate" "$speed" "${rss/ //}"
done
