#!/usr/bin/env bash
# Large tables: one year's analysis (no bootstrap) of a year table and a base-year table of n rows
# each, in a group of 4 processes, for n = 2.5e5, 5e5 and 1e6; the wall time and the peak memory
# of every process, and the growth of memory with the rows. Not a test.
#
#   bench/large-input.sh [--sizes "250000 500000 1000000"] [--procs 4] [--year Y]
#                        [--base-year B] [--gender G] [--seed S] [--keep DIR]
#
# rank0_B/obs: the peak of process 0 over the 2n observations (rows of either table), start-up
# and libraries included. Growth: for each process, (peak at the largest n - peak at the smallest
# n) / (difference of n), in bytes per table row (both tables have n rows) and per observation
# (the 2n rows of the two tables). Every process reads both tables whole; process 0 also fits the wage regression on the
# design rows of all processes, so it is listed apart from the others. Settings: bench/scale/common.sh.
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

sizes="250000 500000 1000000"
procs=4
year=2019
base_year=1976
gender=2
seed=1
keep=""
while (($#)); do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --procs) procs="$2"; shift 2 ;;
    --year) year="$2"; shift 2 ;;
    --base-year) base_year="$2"; shift 2 ;;
    --gender) gender="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) die "unknown argument '$1' (see --help)" ;;
  esac
done
[[ "$year" != "$base_year" ]] || die "the year and the base year must differ"

program=$(find_program earndecomp)
work="${keep:-$(mktemp -d "${TMPDIR:-/tmp}/earndecomp-large.XXXXXX")}"
mkdir -p "$work"

echo "large tables: one year ($year against $base_year, gender $gender, no bootstrap), $procs processes"
echo "$(machine_line)"
echo "command: mpiexec --oversubscribe $mpiexec_flags -n $procs $program -d DIR -gender $gender" \
  "-startyear $year -endyear $year -baseyear $base_year"
echo
printf '%-9s %9s %12s %12s %16s %16s   %s\n' rows wall_s rank0_MiB rank0_B/obs others_MiB_max \
  others_MiB_min "all ranks (MiB)"

: >"$work/summary"
for n in $sizes; do
  data=$(ensure_tables "$n" "$gender" "$seed" "$year" "$base_year")
  run_dir="$work/rows-$n"
  if ! run_group "$procs" "$run_dir" "$program" -d "$data" -gender "$gender" -startyear "$year" \
    -endyear "$year" -baseyear "$base_year"; then
    echo "run with $n rows failed; see $run_dir/stderr" >&2
    exit 1
  fi
  kb=()
  for ((r = 0; r < procs; ++r)); do kb+=("$(tail -n 1 "$run_dir/rss/rank.$r")"); done
  echo "$n ${kb[*]}" >>"$work/summary"
  : >"$run_dir/others"
  if ((procs > 1)); then printf '%s\n' "${kb[@]:1}" >"$run_dir/others"; fi
  awk -v n="$n" -v wall="$(cat "$run_dir/wall")" -v r0="${kb[0]}" -v all="${kb[*]}" '
    { if (NR == 1 || $1 > mx) mx = $1; if (NR == 1 || $1 < mn) mn = $1 }
    END { if (NR == 0) { mx = r0; mn = r0 }
          m = split(all, v, " "); list = ""
          for (i = 1; i <= m; ++i) list = list sprintf("%.1f ", v[i] / 1024)
          per_obs = r0 * 1024 / (2 * n)
          if (NR == 0) printf "%-9s %9s %12.1f %12.0f %16s %16s   %s\n", n, wall, r0 / 1024, per_obs, "-", "-", list
          else printf "%-9s %9s %12.1f %12.0f %16.1f %16.1f   %s\n", n, wall, r0 / 1024, per_obs, mx / 1024, mn / 1024, list }' \
    "$run_dir/others"
done

echo
echo "growth of peak memory from the smallest to the largest size, per process:"
awk 'NR == 1 { n0 = $1; for (i = 2; i <= NF; ++i) a[i] = $i }
     { n1 = $1; for (i = 2; i <= NF; ++i) b[i] = $i; p = NF - 1 }
     END { if (n1 == n0) { print "  (one size only)"; exit }
           for (i = 2; i <= p + 1; ++i) {
             per_row = (b[i] - a[i]) * 1024 / (n1 - n0)
             printf "  rank %d: %.0f bytes per table row, %.0f bytes per observation\n", i - 2, per_row, per_row / 2 } }' \
  "$work/summary"
echo "logs: $work"
