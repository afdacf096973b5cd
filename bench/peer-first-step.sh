#!/usr/bin/env bash
# The first step (K threshold logits over one side's all-rows sample) against the same K fits by
# R's glm.fit. Not a test.
#
#   bench/peer-first-step.sh [ROWS] [--procs "1 8"] [--year Y] [--gender G] [--seed S]
#                            [--repeat N] [--keep DIR]
#
# Generates (once) a table of ROWS rows (default 50000), times Estimation::first_step with
# earndecomp-first-step-timer (unit weights, as a replication without bootstrap) in each group
# size given (default 1 and 8), the best of N runs (default 3), writes the same problem for R
# and times glm.fit on it (bench/peer_glm.R, best of 1 round, or N with --repeat-r N).
# Prints the seconds and R's seconds over ours. R comes from Debian's r-base-core, installed
# with apt-get when missing and the script runs as root. Settings: bench/scale/common.sh.
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

rows=50000
procs="1 8"
year=2019
gender=2
seed=1
repeat=3
repeat_r=1
keep=""
while (($#)); do
  case "$1" in
    --procs) procs="$2"; shift 2 ;;
    --year) year="$2"; shift 2 ;;
    --gender) gender="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --repeat-r) repeat_r="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    [0-9]*) rows="$1"; shift ;;
    *) die "unknown argument '$1' (see --help)" ;;
  esac
done

if ! command -v Rscript >/dev/null; then
  if [[ $(id -u) == 0 ]] && command -v apt-get >/dev/null; then
    echo "installing r-base-core ..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends r-base-core \
      >/dev/null || die "apt-get install r-base-core failed"
  else
    die "Rscript not found: install r-base-core"
  fi
fi

timer=$(find_program earndecomp-first-step-timer)
data=$(ensure_tables "$rows" "$gender" "$seed" "$year")
if [[ "$gender" == 1 ]]; then table="${data}data_${year}_males_2020_MR_1.txt"; else
  table="${data}data_${year}_females_2020_MR_1.txt"; fi
work="${keep:-$(mktemp -d "${TMPDIR:-/tmp}/earndecomp-peer.XXXXXX")}"
mkdir -p "$work"

echo "first step (K threshold logits) on $table"
echo "$(machine_line)"
echo "ours: mpiexec --oversubscribe $mpiexec_flags -n P $timer $table --repeat $repeat"
echo "R:    Rscript bench/peer_glm.R PROBLEM COEFFICIENTS $repeat_r  ($(Rscript --version 2>&1 | head -n 1))"
echo

# Ours, one group size at a time; the one-process run also writes the problem for R.
declare -A ours
for p in $procs; do
  extra=()
  if [[ "$p" == 1 ]]; then extra=(--dump "$work/problem.txt" --coefficients "$work/coefficients.txt"); fi
  run_dir="$work/p$p"
  if ! run_group "$p" "$run_dir" "$timer" "$table" --repeat "$repeat" "${extra[@]}"; then
    echo "timer with $p processes failed; see $run_dir/stderr" >&2
    exit 1
  fi
  ours[$p]=$(awk '$2 == "first_step_seconds" { if (best == "" || $3 < best) best = $3 }
                  END { print best }' "$run_dir/stdout")
  shape=$(awk '$2 == "first_step_seconds" { print $4, $5, $6, $7, $8, $9; exit }' "$run_dir/stdout")
done
if [[ ! -s "$work/problem.txt" ]]; then
  run_group 1 "$work/dump" "$timer" "$table" --dump "$work/problem.txt" \
    --coefficients "$work/coefficients.txt" >/dev/null || die "writing the problem failed"
fi

timeout -k 10 "$run_timeout" Rscript "$(dirname "$0")/peer_glm.R" "$work/problem.txt" \
  "$work/coefficients.txt" "$repeat_r" >"$work/r.out" 2>"$work/r.err" ||
  die "R failed; see $work/r.err"
r_seconds=$(awk '$1 == "glm_fit_seconds" { print $2 }' "$work/r.out")

echo "problem: $shape"
printf '%-28s %10s %14s\n' fitter seconds r_over_ours
printf '%-28s %10s %14s\n' "R glm.fit" "$r_seconds" 1.00
for p in $procs; do
  printf '%-28s %10s %14s\n' "earndecomp, $p process(es)" "${ours[$p]}" \
    "$(awk -v r="$r_seconds" -v o="${ours[$p]}" 'BEGIN { printf "%.2f", r / o }')"
done
echo
sed -n 's/^glm_fit_seconds .*converged \([0-9]*\) iterations \([0-9]*\)/R: \1 fits converged, \2 iterations in all/p' "$work/r.out"
sed -n 's/^largest_probability_difference /largest difference of the fitted probabilities, R against ours (1 process): /p' "$work/r.out"
for p in $procs; do
  awk -v p="$p" -v r="$r_seconds" -v o="${ours[$p]}" 'BEGIN { want[1] = 3; want[8] = 20
    if (p in want) printf "target with %d process(es): R over ours at least %d; measured %.2f: %s\n",
                          p, want[p], r / o, (r / o >= want[p] ? "met" : "not met") }'
done
echo "logs: $work"
