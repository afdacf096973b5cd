#!/usr/bin/env bash
# A bootstrap run killed in the middle of its replications (one rank, or the launcher, with
# SIGKILL) ends without hanging and leaves a bootstrap file that is a complete table of valid
# replications: the file is only ever replaced whole.
# ctest processors: 3
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1991 --rows 1500 --seed 9 >/dev/null
cd "$WORK"
file=intermediate_file_bootstrap1991.txt

# complete_table FILE: header R and 6, then exactly R lines of 6 numbers starting with the year.
complete_table() {
  awk -F'\t' 'NR == 1 {rows = $1; ok = ($2 == 6); next}
              {n++; if (NF != 7 || $1 != 1991 || $7 != "") ok = 0
               for (i = 2; i <= 6; i++) if ($i !~ /^-?[0-9.e+-]+$/) ok = 0}
              END {exit !(ok && n == rows && rows >= 1)}' "$1"
}

# wait_for_rows N: waits until the bootstrap file holds at least N replications.
wait_for_rows() {
  for _ in $(seq 1 600); do
    if [ -f "$file" ] && [ "$(head -1 "$file" | cut -f1)" -ge "$1" ] 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  return 1
}

# -resume 0: each round starts afresh over the record of the round before, killed unfinished.
for target in rank launcher; do
  rm -f "$file"
  timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 3 "$PROGRAM" -d "$data" -startyear 1991 \
    -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 100000 -resume 0 >/dev/null 2>&1 &
  launcher=$!
  check "$target: replications are being written" wait_for_rows 3
  if [ "$target" = rank ]; then
    victim="$(pgrep -f -n "^$PROGRAM -d $data")"
  else
    victim="$(pgrep -f -o "^$MPIEXEC --oversubscribe -n 3 $PROGRAM -d $data")"
  fi
  kill -9 "$victim"
  ended=no
  for _ in $(seq 1 300); do
    if ! pgrep -f "^$PROGRAM -d $data" >/dev/null; then ended=yes; break; fi
    sleep 0.1
  done
  check "$target: no process of the group is left running" test "$ended" = yes
  pkill -9 -f "^$PROGRAM -d $data" 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  check "$target: the bootstrap file is a complete table" complete_table "$file"
done

finish
