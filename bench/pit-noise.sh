#!/usr/bin/env bash
# Simulation noise of the drawn PIT values: one year's point estimates on 1 to 8 processes (the
# block layout decides which row gets which draw), beside the integrated estimates (-integrate 1)
# on the same process counts and the bootstrap standard errors of the drawn mode. Not a test.
#
#   bench/pit-noise.sh [ROWS] [--year Y] [--base-year B] [--gender G] [--seed S]
#                      [--procs "1 2 3 4 5 6 7 8"] [--boot R] [--boot-procs P]
#
# For each process count: the five levels and the decomposition (total r1 - r5, participation
# r1 - r2, hours r2 - r3, wage structure r3 - r4, composition r4 - r5) in the drawn mode and with
# -integrate 1; then the spread (largest minus smallest, and the standard deviation) of each
# component over the process counts, per mode. With --boot R (default 40) a drawn bootstrap run
# of R replications in groups of one process on P processes (default 4) gives the bootstrap
# standard error of each component (the standard deviation of the replications). The same
# settings as the other benchmark scripts apply (BUILD_DIR, BENCH_DATA, BENCH_TIMEOUT,
# MPIEXEC_FLAGS: see bench/scale/common.sh).
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

rows=20000
year=1991
base_year=1990
gender=2
seed=1
procs="1 2 3 4 5 6 7 8"
boot=40
boot_procs=4
while (($#)); do
  case "$1" in
    --year) year="$2"; shift 2 ;;
    --base-year) base_year="$2"; shift 2 ;;
    --gender) gender="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --procs) procs="$2"; shift 2 ;;
    --boot) boot="$2"; shift 2 ;;
    --boot-procs) boot_procs="$2"; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    [0-9]*) rows="$1"; shift ;;
    *) die "unknown argument '$1' (see --help)" ;;
  esac
done

program=$(find_program earndecomp)
data=$(ensure_tables "$rows" "$gender" "$seed" "$year" "$base_year")
work=$(mktemp -d "${TMPDIR:-/tmp}/earndecomp-pit-noise.XXXXXX")
args=(-d "$data" -gender "$gender" -startyear "$year" -endyear "$year" -baseyear "$base_year")

echo "PIT noise: $rows rows per table, gender $gender, year $year against base year $base_year, seed $seed"
echo "$(machine_line)"
echo "command: mpiexec -n P $program ${args[*]} [-integrate 1]"
echo
components='{ printf "%s %s %.6f %.6f %.6f %.6f %.6f\n", mode, p, $2 - $6, $2 - $3, $3 - $4, $4 - $5, $5 - $6 }'
: >"$work/components"
for p in $procs; do
  for mode in drawn integrated; do
    extra=()
    [[ "$mode" == drawn ]] || extra=(-integrate 1)
    run_group "$p" "$work/$mode-p$p" "$program" "${args[@]}" "${extra[@]}" ||
      die "run with $p processes failed; see $work/$mode-p$p/stderr"
    awk -F'\t' -v mode="$mode" -v p="$p" 'NF == 7 { $0 = $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 "\t" $7 }
      NF == 6 '"$components" "$work/$mode-p$p/stdout" >>"$work/components"
  done
done
printf '%-11s %-3s %10s %14s %10s %15s %12s\n' mode P total participation hours wage_structure composition
sort -k1,1 -k2,2n "$work/components" | awk '{ printf "%-11s %-3s %10s %14s %10s %15s %12s\n", $1, $2, $3, $4, $5, $6, $7 }'
echo
echo "spread over the process counts (largest - smallest; standard deviation)"
for mode in drawn integrated; do
  awk -v mode="$mode" '$1 == mode { n++; for (k = 3; k <= 7; ++k) { v = $k; s[k] += v; q[k] += v * v
      if (n == 1 || v > hi[k]) hi[k] = v; if (n == 1 || v < lo[k]) lo[k] = v } }
    END { printf "%-11s", mode
          for (k = 3; k <= 7; ++k) { m = s[k] / n; var = n > 1 ? (q[k] - n * m * m) / (n - 1) : 0; sd = var > 0 ? sqrt(var) : 0
            printf " %9.4f (%.4f)", hi[k] - lo[k], sd }
          printf "\n" }' "$work/components"
done
if ((boot > 0)); then
  run_group "$boot_procs" "$work/boot" "$program" "${args[@]}" -bootstrap 1 -iter "$boot" -groupsize 1 ||
    die "bootstrap run failed; see $work/boot/stderr"
  awk -F'\t' 'NF == 7 { $0 = $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 "\t" $7 } NF == 6 '"${components/mode, p/\"boot\", 0}" \
    "$work/boot/stdout" | awk '{ n++; for (k = 3; k <= 7; ++k) { s[k] += $k; q[k] += $k * $k } }
      END { printf "%-11s", "bootstrap"
            for (k = 3; k <= 7; ++k) { m = s[k] / n; printf " %9s (%.4f)", "se", sqrt((q[k] - n * m * m) / (n - 1)) }
            printf "   (%d replications, drawn mode)\n", n }'
fi
echo "columns: total, participation, hours, wage structure, composition"
echo "results and logs: $work"
