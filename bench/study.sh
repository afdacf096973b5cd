#!/usr/bin/env bash
# A whole study at a survey's size in process groups: every year from the base year + 1 on against
# the base year, both genders, ROWS rows per table, ITER bootstrap replications a year, in GROUPS
# groups of one. Prints, per gender and for the study, the wall time, the replications per second
# (the point estimates counted as replications) and the peak memory per process; run on a part of
# the study (--years, --iter), it also projects the whole study's wall time from the measured
# rate. Not a test.
#
#   bench/study.sh [--rows 60000] [--years 44] [--iter 200] [--genders "1 2"] [--groups 15]
#                  [--base-year 1976] [--full-years 44] [--full-iter 200] [--seed S] [--keep DIR]
#
# The work of a study is its items: per gender and year, the point estimate and ITER bootstrap
# replications. Rate = items / (wall time - start-up), where start-up is the wall time of the same
# launch analysing no year (the launcher, process start, the pre-flight of the tables, the base
# table, the run record). The projection of the whole study (--full-years years of --full-iter
# replications) is, per gender, start-up + its items / the rate. The settings of
# bench/scale/common.sh apply (BUILD_DIR, BENCH_DATA, BENCH_TIMEOUT, MPIEXEC_FLAGS).
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

rows=60000
years=44
iter=200
genders="1 2"
groups=15
base_year=1976
full_years=44
full_iter=200
seed=1
keep=""
while (($#)); do
  case "$1" in
    --rows) rows="$2"; shift 2 ;;
    --years) years="$2"; shift 2 ;;
    --iter) iter="$2"; shift 2 ;;
    --genders) genders="$2"; shift 2 ;;
    --groups) groups="$2"; shift 2 ;;
    --base-year) base_year="$2"; shift 2 ;;
    --full-years) full_years="$2"; shift 2 ;;
    --full-iter) full_iter="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) die "unknown argument '$1' (see --help)" ;;
  esac
done

program=$(find_program earndecomp)
work="${keep:-$(mktemp -d "${TMPDIR:-/tmp}/earndecomp-study.XXXXXX")}"
mkdir -p "$work"
first=$((base_year + 1))
last=$((base_year + years))

echo "study: $years years ($first to $last) against $base_year, genders $genders, $rows rows per" \
  "table, $iter replications a year, $groups groups of one"
echo "$(machine_line)"
echo "build: $(git -C "$bench_root" describe --always --dirty 2>/dev/null || echo unknown)"
echo "command: mpiexec --oversubscribe $mpiexec_flags -n $groups $program -d DIR -gender G" \
  "-startyear $first -endyear $last -baseyear $base_year -bootstrap 1 -iter $iter -groupsize 1"
echo
printf '%-7s %7s %9s %10s %10s %11s %16s %14s\n' gender items wall_s startup_s reps_per_s \
  cpu_s/rep projected_wall_s "rss_mib max/min"

total_items=0
total_wall=0
total_startup=0
total_projected=0
for gender in $genders; do
  all_years=()
  for ((y = base_year; y <= last; ++y)); do all_years+=("$y"); done
  data=$(ensure_tables "$rows" "$gender" "$seed" "${all_years[@]}")
  common=(-d "$data" -gender "$gender" -baseyear "$base_year" -bootstrap 1 -iter "$iter"
    -groupsize 1)
  run_group "$groups" "$work/startup-$gender" "$program" "${common[@]}" -startyear "$((last + 1))" \
    -endyear "$last" >/dev/null || die "gender $gender: start-up run failed"
  startup=$(cat "$work/startup-$gender/wall")
  rm -rf "$work/run-$gender"
  run_group "$groups" "$work/run-$gender" "$program" "${common[@]}" -startyear "$first" \
    -endyear "$last" || die "gender $gender: run failed (see $work/run-$gender/stderr)"
  wall=$(cat "$work/run-$gender/wall")
  items=$((years * (iter + 1)))
  full_items=$((full_years * (full_iter + 1)))
  rate=$(awk -v i="$items" -v w="$wall" -v s="$startup" 'BEGIN { printf "%.3f", i / (w - s) }')
  projected=$(awk -v i="$full_items" -v r="$rate" -v s="$startup" 'BEGIN { printf "%.0f", s + i / r }')
  cpu=$(cpu_seconds "$work/run-$gender")
  cpu_rep=$(awk -v c="$cpu" -v i="$items" 'BEGIN { if (c == "-") print "-"; else printf "%.2f", c / i }')
  rss=$(rss_range_mib "$work/run-$gender")
  printf '%-7s %7d %9.2f %10.2f %10s %11s %16s %14s\n' "$gender" "$items" "$wall" "$startup" \
    "$rate" "$cpu_rep" "$projected" "${rss/ //}"
  total_items=$((total_items + items))
  total_wall=$(awk -v a="$total_wall" -v b="$wall" 'BEGIN { print a + b }')
  total_startup=$(awk -v a="$total_startup" -v b="$startup" 'BEGIN { print a + b }')
  total_projected=$(awk -v a="$total_projected" -v b="$projected" 'BEGIN { print a + b }')
done
rate=$(awk -v i="$total_items" -v w="$total_wall" -v s="$total_startup" \
  'BEGIN { printf "%.3f", i / (w - s) }')
printf '%-7s %7d %9.2f %10.2f %10s %11s %16s\n' study "$total_items" "$total_wall" \
  "$total_startup" "$rate" "" "$total_projected"
echo "projection: the whole study ($full_years years x ($full_iter + 1) items per gender) in" \
  "$(awk -v p="$total_projected" 'BEGIN { printf "%.1f", p / 60 }') minutes"
echo "$(machine_line) (at the end)"
echo "logs: $work"
