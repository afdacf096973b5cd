#!/usr/bin/env bash
# The standard-output log of a bootstrap run killed with SIGKILL (every process, then the
# launcher, as on a node failure) holds the printed line of every replication row on file: the
# program prints a replication's line and flushes it before the row goes into the bootstrap file. Several rounds, in lockstep and in process groups, each killed
# after a random number of replications and a random delay.
source "$(dirname "$0")/lib.sh"
cd "$WORK"

data="$WORK/data/"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 1500 --seed 7 >/dev/null
study=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990 -bootstrap 1 -iter 30)

# logged FILE LOG: the rows of the bootstrap file FILE, as the program prints them (six
# significant digits), are the first complete lines of their year in LOG, in order.
logged() {
  local file="$1" log="$2" year rows
  year="$(sed -n 2p "$file" | cut -f1)"
  rows="$(head -1 "$file" | cut -f1)"
  cmp -s <(tail -n +2 "$file" | awk -F'\t' '{printf "%s", $1; for (i = 2; i <= 6; i++) printf "\t%.6g", $i; print ""}') \
    <(awk -F'\t' -v y="$year" 'NF == 6 && $1 == y' "$log" | head -n "$rows")
}

RANDOM=$$
round=0
for layout in lockstep groups lockstep groups; do
  round=$((round + 1))
  dir="round$round"
  options=(); [ "$layout" = groups ] && options=(-groupsize 1)
  timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 2 "$PROGRAM" "${study[@]}" "${options[@]}" \
    -outdir "$dir" >"$dir.log" 2>"$dir.err" &
  launcher=$!
  wanted=$((1 + RANDOM % 40))
  for _ in $(seq 1 30000); do
    [ "$(replications_on_file "$dir")" -ge "$wanted" ] && break
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.02
  done
  sleep "0.$((RANDOM % 30))"
  # The processes die first, as on a failed node: the launcher relays their standard output to
  # the log, and one killed at the same instant may lose lines it has not yet written (under load
  # on a small machine it did). It goes once they are gone.
  kill -9 $(ranks "$data") 2>/dev/null || true
  check "round $round ($layout): no process of the killed run is left" none_left "$data"
  kill -9 $(pgrep -P "$launcher" || true) 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  on_file="$(replications_on_file "$dir")"
  echo "round $round ($layout): killed after $wanted replications and a delay: $on_file on file"
  check "round $round ($layout): replications are on file" test "$on_file" -ge 1
  for f in "$dir"/intermediate_file_bootstrap*.txt; do
    check "round $round ($layout): every row of $(basename "$f") has its line in the log" logged "$f" "$dir.log"
  done
done

finish
