#!/usr/bin/env bash
# Runs split into process groups (-groupsize P) give standard output, bootstrap files and the
# results table byte-identical to a run of one group of P processes, with bootstrap (several
# years, a few replications each, handed out one by one) and without (whole years); -seed picks
# the random stream; a group size that does not divide the processes is a bad command line.
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1993 --rows 900 --seed 5 >/dev/null
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
years=(-d "$data" -startyear 1991 -endyear 1993 -baseyear 1990)

# layout NAME NP ARGS...: runs in a folder of its own and keeps standard output beside the files.
layout() {
  local name="$1" np="$2"; shift 2
  mkdir -p "$WORK/$name"
  (cd "$WORK/$name" && run_group "$np" "${years[@]}" "$@" && echo "$STATUS" >status &&
   cp "$OUT" stdout.txt)
}
# The run record (run_<gender>.json) says how a run was made, so it differs between layouts.
same_as() { diff -r -x 'run_*.json' "$WORK/$1" "$WORK/$2" >/dev/null; }

for mode in boot noboot; do
  if [ "$mode" = boot ]; then extra=(-bootstrap 1 -iter 3); else extra=(); fi
  layout "$mode-ref1" 1 "${extra[@]}"
  layout "$mode-ref2" 2 "${extra[@]}"
  check "$mode: the one-group runs end with status 0" \
    test "$(cat "$WORK/$mode-ref1/status" "$WORK/$mode-ref2/status")" = "$(printf '0\n0')"
  for shape in 1x1 4x1 3x1 2x2; do
    groups="${shape%x*}"; size="${shape#*x}"
    layout "$mode-$shape" $((groups * size)) -groupsize "$size" "${extra[@]}"
    check "$mode: $shape groups x processes equal one group of $size" same_as "$mode-$shape" "$mode-ref$size"
  done
done
check "boot: one line per replication" test "$(wc -l <"$WORK/boot-ref1/stdout.txt")" -eq 9
check "boot: a bootstrap file per year" test "$(ls "$WORK"/boot-ref1/intermediate_file_bootstrap*.txt | wc -l)" -eq 3
check "noboot: the results table" test -f "$WORK/noboot-ref1/results_noboot_2_.txt"

# -seed: the default seed is 5489, and another seed gives other replications.
layout seed5489 3 -groupsize 1 -bootstrap 1 -iter 3 -seed 5489
check "-seed 5489 is the default stream" same_as seed5489 boot-ref1
layout seed7 3 -groupsize 1 -bootstrap 1 -iter 3 -seed 7
layout seed7-one 1 -bootstrap 1 -iter 3 -seed 7
check "-seed 7 gives other replications" test "$(cat "$WORK/seed7/stdout.txt")" != "$(cat "$WORK/seed5489/stdout.txt")"
check "-seed 7 in groups equals -seed 7 in one group" same_as seed7 seed7-one

# -progress 1 draws on standard error only, counting the 9 replications and the 3 point
# estimates; without it no progress line is drawn.
check "without -progress no progress line" sh -c "! grep -q 'per second' '$ERR'"
layout progress 3 -groupsize 1 -bootstrap 1 -iter 3 -progress 1
check "-progress 1 leaves the results as they are" same_as progress boot-ref1
check "-progress 1 ends with the count done of the total" \
  grep -q "12 of 12 replications, .* per second, done in" "$ERR"

run_group 3 "${years[@]}" -groupsize 2
check "a group size that does not divide the processes: status 2" test "$STATUS" -eq 2
check "... with a message naming it" grep -q -- "-groupsize 2 does not divide the 3 processes" "$ERR"

finish
