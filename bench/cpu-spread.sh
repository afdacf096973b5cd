#!/usr/bin/env bash
# How fast each processor of this machine runs the same kernel: the logit objective + gradient
# and the second derivatives over 6,000 rows x 50 (one process's block in a group of 8 with
# 50,000-row tables), pinned to one processor at a time. A process group runs at the pace of its
# slowest member, because every logit evaluation ends in an exchange; on a shared or virtual
# machine the processors can differ by a third, which caps the speed-up whatever the code does.
# Not a test.
#
#   bench/cpu-spread.sh [--min-time SECONDS]
#
# Needs the kernel benchmarks (-DEARNDECOMP_BENCH=ON); BUILD_DIR as for the other scripts.
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

min_time=0.3
while (($#)); do
  case "$1" in
    --min-time) min_time="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) die "unknown argument '$1' (see --help)" ;;
  esac
done

bench_program="$build_dir/bench/earndecomp-logit-bench"
[[ -x "$bench_program" ]] || die "$bench_program not found (build with -DEARNDECOMP_BENCH=ON)"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %22s %22s\n' processor "objective+gradient_us" "second_derivatives_us"
fastest_vg="" slowest_vg="" fastest_d2="" slowest_d2=""
for cpu in $(seq 0 $(($(nproc) - 1))); do
  read -r vg d2 < <(taskset -c "$cpu" "$bench_program" \
    --benchmark_filter='(ValueGradient|SecondDerivatives)_Fast/6000$' \
    --benchmark_min_time="$min_time" 2>/dev/null |
    awk '/^BM_ValueGradient_Fast/ {v = $2} /^BM_SecondDerivatives_Fast/ {d = $2}
         END {print v, d}')
  printf '%-10s %22s %22s\n' "$cpu" "$vg" "$d2"
  fastest_vg=$(awk -v a="${fastest_vg:-$vg}" -v b="$vg" 'BEGIN {print (b < a ? b : a)}')
  slowest_vg=$(awk -v a="${slowest_vg:-$vg}" -v b="$vg" 'BEGIN {print (b > a ? b : a)}')
  fastest_d2=$(awk -v a="${fastest_d2:-$d2}" -v b="$d2" 'BEGIN {print (b < a ? b : a)}')
  slowest_d2=$(awk -v a="${slowest_d2:-$d2}" -v b="$d2" 'BEGIN {print (b > a ? b : a)}')
done
awk -v f="$fastest_vg" -v s="$slowest_vg" -v g="$fastest_d2" -v t="$slowest_d2" 'BEGIN {
  printf "slowest over fastest: objective+gradient %.2f, second derivatives %.2f\n", s / f, t / g }'
