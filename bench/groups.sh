#!/usr/bin/env bash
# Whole-program benchmark of a bootstrap in process groups: replications per second for one
# study year at ROWS rows per table, with the processes of the machine laid out as one process,
# one group of all of them, groups of one, and mixed layouts, with the peak memory of every
# process. Not a test.
#
#   bench/groups.sh [ROWS] [--layouts "1x1 1x15 15x1 5x3"] [--per-group R] [--repeat N]
#                   [--together] [--total N]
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
# With --total N every layout runs the same N items (N - 1 bootstrap replications and the point
# estimate), and the table adds the wall time with start-up over that of the first layout
# (wall_speed_up). With --together the layouts run at the same time, side by side (their start-up runs first, also
# together), so that on a shared machine every layout meets the same load; cpu_s/rep is the CPU
# time of all the processes of a run (user and system, start-up included) per replication, which
# time-sharing with other jobs does not lengthen. The settings of bench/scale/common.sh apply
# (BUILD_DIR, BENCH_DATA, BENCH_TIMEOUT, MPIEXEC_FLAGS).
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

rows=50000
layouts="1x1 1x15 15x1 5x3"
per_group=6
repeat=1
together=0
total=0
while (($#)); do
  case "$1" in
    --layouts) layouts="$2"; shift 2 ;;
    --per-group) per_group="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --together) together=1; shift ;;
    --total) total="$2"; shift 2 ;;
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
printf '%-7s %6s %6s %9s %10s %10s %9s %10s %14s %14s\n' layout procs reps wall_s startup_s \
  reps_per_s speed_up cpu_s/rep "rss_mib max/min" wall_speed_up

# layout_args LAYOUT: "groups size procs reps iter".
layout_args() {
  local groups="${1%x*}" size="${1#*x}"
  local reps=$((groups * per_group))
  ((groups == 1 && reps < 6)) && reps=6
  ((total > 0)) && reps=$total
  echo "$groups $size $((groups * size)) $reps $((reps - 1))"
}

# start_up LAYOUT DIR and measure LAYOUT DIR: the layout's run without a year, and its run.
start_up() {
  local groups size procs reps iter
  read -r groups size procs reps iter <<<"$(layout_args "$1")"
  run_group "$procs" "$2" "$program" "${study[@]}" -iter "$iter" -groupsize "$size" \
    -startyear 2020 >/dev/null || die "$1: start-up run failed"
}
measure() {
  local groups size procs reps iter
  read -r groups size procs reps iter <<<"$(layout_args "$1")"
  rm -rf "$2"
  run_group "$procs" "$2" "$program" "${study[@]}" -iter "$iter" -groupsize "$size" ||
    die "$1: run failed (see $2/stderr)"
}

declare -A best_wall best_rss best_cpu startup_of
keep_best() {  # LAYOUT DIR
  local wall
  wall=$(cat "$2/wall")
  if [[ -z "${best_wall[$1]:-}" ]] || awk -v a="$wall" -v b="${best_wall[$1]}" 'BEGIN { exit !(a < b) }'; then
    best_wall[$1]=$wall
    best_rss[$1]=$(rss_range_mib "$2")
    best_cpu[$1]=$(cpu_seconds "$2")
  fi
}

if ((together)); then
  for layout in $layouts; do start_up "$layout" "$work/startup-$layout" & done
  wait
  for layout in $layouts; do startup_of[$layout]=$(cat "$work/startup-$layout/wall"); done
  for _ in $(seq 1 "$repeat"); do
    for layout in $layouts; do measure "$layout" "$work/run-$layout" & done
    wait
    for layout in $layouts; do keep_best "$layout" "$work/run-$layout"; done
  done
else
  for layout in $layouts; do
    start_up "$layout" "$work/startup"
    startup_of[$layout]=$(cat "$work/startup/wall")
    for _ in $(seq 1 "$repeat"); do
      measure "$layout" "$work/run"
      keep_best "$layout" "$work/run"
    done
  done
fi

reference=""
reference_wall=""
for layout in $layouts; do
  read -r groups size procs reps iter <<<"$(layout_args "$layout")"
  best=${best_wall[$layout]}
  startup=${startup_of[$layout]}
  rate=$(awk -v r="$reps" -v w="$best" -v s="$startup" 'BEGIN { printf "%.3f", r / (w - s) }')
  [[ -z "$reference" ]] && reference=$rate
  speed=$(awk -v a="$rate" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')
  cpu=$(awk -v c="${best_cpu[$layout]}" -v r="$reps" 'BEGIN { if (c == "-") print "-"; else printf "%.2f", c / r }')
  rss=${best_rss[$layout]}
  [[ -z "$reference_wall" ]] && reference_wall=$best
  wall_speed=$(awk -v a="$reference_wall" -v b="$best" 'BEGIN { printf "%.2f", a / b }')
  ((total > 0)) || wall_speed="-"
  printf '%-7s %6d %6d %9.2f %10.2f %10s %9s %10s %14s %14s\n' "$layout" "$procs" "$reps" \
    "$best" "$startup" "$rate" "$speed" "$cpu" "${rss/ //}" "$wall_speed"
done
echo "$(machine_line) (at the end)"
