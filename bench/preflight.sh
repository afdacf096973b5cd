#!/usr/bin/env bash
# The cost of the check of every table before the first year: the 44 tables of 1976-2019 of
# ROWS rows each (default 50000), read, checked against every rule and agreed on by process
# groups of 1, 4 and 8 processes. Each process reads about 44 / P of the tables. Not a test.
#
#   bench/preflight.sh [ROWS] [--procs "1 4 8"] [--repeat N]
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

rows=50000
procs="1 4 8"
repeat=3
while (($#)); do
  case "$1" in
    --procs) procs="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    *) rows="$1"; shift ;;
  esac
done
timer=$(find_program earndecomp-preflight-timer)
dir=$(ensure_tables "$rows" 2 1 $(seq 1976 2019))
machine_line
echo "tables: 44 x $rows rows in $dir ($(du -sh "$dir" | cut -f1))"
for p in $procs; do
  timeout -k 5 "$run_timeout" mpiexec $mpiexec_flags --oversubscribe -n "$p" "$timer" "$dir" 2 1976 2019 "$repeat"
done
