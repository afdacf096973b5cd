#!/usr/bin/env bash
# Runs split into process groups (-groupsize P) give standard output, bootstrap files and the
# results table byte-identical to a run of one group of P processes, with bootstrap (several
# years, a few replications each, handed out one by one) and without (whole years); -seed picks
# the random stream; a group size that does not divide the processes is a bad command line.
# ctest processors: 4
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
   cp "$OUT" stdout.txt && cp "$ERR" stderr.txt)
}
# The run record (run_<gender>.json) says how a run was made, so it differs between layouts.
same_as() { diff -r -x 'run_*.json' -x stderr.txt "$WORK/$1" "$WORK/$2" >/dev/null; }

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

# The models' fall-back lines ("reached line 242", "singular") come from whichever group meets
# them, so where they appear differs between layouts; how many there are does not, nor do the
# record's counts of them per year, nor anything else. (One group writes a replication's line
# piece by piece, so its fall-back lines can split it after the year; a group of a run in
# groups writes the line whole.) In 1992 column 18 (non-white) is a copy of column 17
# (married): singular wage regressions, and logits that start from the identity.
flawed="$WORK/flawed/"
cp -r "$data" "$flawed"
t="${flawed}data_1992_females_2020_MR_1.txt"
awk 'BEGIN {OFS = "\t"} NR == 1 {print; next} {$19 = $18; print}' "$t" >"$WORK/t" && mv "$WORK/t" "$t"
plain=(-d "$data" -startyear 1991 -endyear 1993 -baseyear 1990)
years=(-d "$flawed" -startyear 1991 -endyear 1993 -baseyear 1990)
diag=(-bootstrap 1 -iter 3 -wageweights 0)
fallbacks() { cat "$WORK/$1/stdout.txt" "$WORK/$1/stderr.txt" | grep -c -P "(^|\t)$2\$" || true; }
without_fallbacks() { perl -0pe 's/(reached line 242|singular)\n//g' "$WORK/$1/stdout.txt"; }
counts() { jq -c '[.years[] | {year, flags, point_estimate, bootstrap}]' "$WORK/$1/run_2.json"; }
layout diag-ref1 1 "${diag[@]}"
layout diag-ref2 2 "${diag[@]}"
check "fall-back lines: the one-group run meets both" \
  test "$(fallbacks diag-ref1 singular)" -gt 0 -a "$(fallbacks diag-ref1 'reached line 242')" -gt 0
for shape in 3x1 2x2; do
  groups="${shape%x*}"; size="${shape#*x}"
  layout "diag-$shape" $((groups * size)) -groupsize "$size" "${diag[@]}"
  for line in singular "reached line 242"; do
    check "fall-back lines, $shape: as many \"$line\" lines as in one group of $size" \
      test "$(fallbacks "diag-$shape" "$line")" -eq "$(fallbacks "diag-ref$size" "$line")"
  done
  check "fall-back lines, $shape: the record counts them as one group's does" \
    test "$(counts "diag-$shape")" = "$(counts "diag-ref$size")"
  check "fall-back lines, $shape: the files are one group's" \
    diff -r -x 'run_*.json' -x 'std*.txt' "$WORK/diag-$shape" "$WORK/diag-ref$size"
  check "fall-back lines, $shape: without them, standard output is one group's" \
    cmp -s <(without_fallbacks "diag-$shape") <(without_fallbacks "diag-ref$size")
done
years=("${plain[@]}")

run_group 3 "${years[@]}" -groupsize 2
check "a group size that does not divide the processes: status 2" test "$STATUS" -eq 2
check "... with a message naming it" grep -q -- "-groupsize 2 does not divide the 3 processes" "$ERR"

finish
