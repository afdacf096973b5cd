#!/usr/bin/env bash
# Without bootstrap the results table is rewritten after every year: a run killed (SIGKILL to
# the launcher) after its third year leaves, once no process of the group remains, a complete
# table of the years done, byte-identical to the first rows of an uninterrupted run.
# ctest processors: 4
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1994 --rows 1200 --seed 6 >/dev/null
mkdir -p "$WORK/full" "$WORK/killed"
args=(-d "$data" -startyear 1990 -endyear 1994 -baseyear 1990)

# The uninterrupted run goes on beside the one that is killed.
(cd "$WORK/full" && timeout -k 5 900 "$MPIEXEC" --oversubscribe -n 2 "$PROGRAM" "${args[@]}" \
  >/dev/null 2>&1; echo $? >status) &
full=$!

# The killed run reads the same tables through a link, so that its processes can be told apart.
ln -s "$data" "$WORK/linked"
data="$WORK/linked/"
cd "$WORK/killed"
timeout -k 5 900 "$MPIEXEC" --oversubscribe -n 2 "$PROGRAM" -d "$data" "${args[@]:2}" >/dev/null 2>&1 &
launcher=$!
header_at_least() { [ -f results_noboot_2_.txt ] && [ "$(head -1 results_noboot_2_.txt | cut -f1)" -ge "$1" ]; }
# A loaded machine may take minutes to reach the third year; stop waiting if the run ends first.
for _ in $(seq 1 30000); do
  header_at_least 3 && break
  kill -0 "$launcher" 2>/dev/null || break
  sleep 0.02
done
check "three years are saved while the run goes on" header_at_least 3
kill -9 "$(pgrep -f -o "^$MPIEXEC --oversubscribe -n 2 $PROGRAM -d $data")" 2>/dev/null || true
ended=no
for _ in $(seq 1 300); do
  if ! pgrep -f "^$PROGRAM -d $data" >/dev/null; then ended=yes; break; fi
  sleep 0.1
done
check "no process of the group is left running" test "$ended" = yes
wait "$launcher" 2>/dev/null || true

wait "$full" || true
check "uninterrupted run exits 0" test "$(cat "$WORK/full/status")" -eq 0
k="$(head -1 results_noboot_2_.txt | cut -f1)"
echo "killed after $k of 5 years"
check "the header counts k >= 3 years and 6 columns" test "$(head -1 results_noboot_2_.txt)" = "$(printf '%s\t6' "$k")"
check "the k rows are the first k rows of the uninterrupted run" \
  cmp <(tail -n +2 results_noboot_2_.txt) <(tail -n +2 "$WORK/full/results_noboot_2_.txt" | head -n "$k")
check "the table holds exactly k rows" test "$(($(wc -l <results_noboot_2_.txt) - 1))" -eq "$k"

finish
