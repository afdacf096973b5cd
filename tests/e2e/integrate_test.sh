#!/usr/bin/env bash
# -integrate 1 takes every hours category as its exact expectation over the PIT value, so the
# estimates no longer depend on how the rows fall into blocks: on 1, 2, 3, 4 and 7 processes and in
# groups of 4 x 1 and 2 x 2 processes the printed lines are the same and the results tables and
# bootstrap files agree to 1e-8 relative, without bootstrap, with bootstrap and with survey
# weights. What still differs is the order of the additions: above all in the threshold logits'
# likelihood sums, added block by block in rank order, whose maximiser carries the rounding into
# the coefficients (measured here: up to 7e-10 relative in the estimates). -integrate 0 is the drawn mode, byte for
# byte as without the option; the run record and the report name the integrated mode.
# ctest processors: 4
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1991 --rows 700 --seed 7 >/dev/null
# Every worker works 52 weeks of at most 30 hours, so that each of the K = 15 threshold logits
# has rows on both sides and converges strongly (a logit stopped on its iteration limit carries
# the rounding differences of the layouts into the printed digits). A survey weight of 1, 2 or 3
# by row in column 20.
for f in "$data"/*.txt; do
  awk 'BEGIN {OFS = "\t"} NR == 1 {print $1, $2 + 1; next}
       {sub(/[ \t]+$/, ""); if ($10 > 0) {$10 = 52; if ($11 > 30) $11 = 30}; print $0, 1 + NR % 3}' \
    "$f" >"$f.new"
  mv "$f.new" "$f"
done
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
range=(-d "$data" -startyear 1991 -endyear 1991 -baseyear 1990)

# run_in NAME NP ARGS...: one run in a folder of its own, standard output kept beside its files.
run_in() {
  local name="$1" np="$2"; shift 2
  mkdir -p "$WORK/$name"
  (cd "$WORK/$name" && run_group "$np" "${range[@]}" "$@" && cp "$OUT" stdout.txt &&
   cp "$ERR" stderr.txt &&
   { test "$STATUS" -eq 0 || echo "status $STATUS: $(cat "$ERR")" >failed; })
  if [ -e "$WORK/$name/failed" ]; then fail "$name: $(cat "$WORK/$name/failed")"; fi
}

# close_tables A B: every text table of folder A (results table, bootstrap files) has its
# counterpart in B with the same shape and every number within $TABLE_LIMIT of it, relative.
close_tables() {
  local a="$1" b="$2" f
  for f in "$WORK/$a"/results_*.txt "$WORK/$a"/intermediate_*.txt; do
    [ -e "$f" ] || continue
    awk -v limit="$TABLE_LIMIT" '
      function abs(x) { return x < 0 ? -x : x }
      NR == FNR { line[FNR] = $0; n = FNR; next }
      { split(line[FNR], other)
        if (NF != length(other)) bad = 1
        for (i = 1; i <= NF; ++i) {
          big = abs($i) > abs(other[i]) ? abs($i) : abs(other[i])
          if (abs($i - other[i]) > limit * big) bad = 1
          if (big > 0 && abs($i - other[i]) / big > worst) worst = abs($i - other[i]) / big
        } }
      END { if (ENVIRON["SHOW_SPREAD"] != "") print "largest relative difference", worst >"/dev/stderr"
            exit bad || FNR != n }' "$f" "$WORK/$b/$(basename "$f")" || return 1
  done
}

TABLE_LIMIT=1e-8
declare -A extra=(
  [noboot]=""
  [boot]="-bootstrap 1 -iter 2"
  [weights]="-weights 20 -bootstrap 1 -iter 2"
)
for mode in noboot boot weights; do
  read -r -a args <<<"${extra[$mode]}"
  for np in 1 2 3 4 7; do run_in "$mode-np$np" "$np" -integrate 1 "${args[@]}"; done
  run_in "$mode-4x1" 4 -integrate 1 -groupsize 1 "${args[@]}"
  run_in "$mode-2x2" 4 -integrate 1 -groupsize 2 "${args[@]}"
  check "$mode: printed one line per replication" \
    test "$(wc -l <"$WORK/$mode-np1/stdout.txt")" -eq "$([ "$mode" = noboot ] && echo 1 || echo 2)"
  for layout in np2 np3 np4 np7 4x1 2x2; do
    check "$mode, $layout: the lines of one process" \
      cmp -s "$WORK/$mode-np1/stdout.txt" "$WORK/$mode-$layout/stdout.txt"
    check "$mode, $layout: the tables of one process to $TABLE_LIMIT" close_tables "$mode-np1" "$mode-$layout"
  done
done
check "every fit converged strongly" bash -c "! grep -q Warning '$WORK'/*-np1/stderr.txt"
check "the results table is written" test -s "$WORK/noboot-np1/results_noboot_2_.txt"
check "the bootstrap file is written" test -s "$WORK/boot-np1/intermediate_file_bootstrap1991.txt"
check "survey weights change the estimates" \
  bash -c "! cmp -s '$WORK/boot-np1/stdout.txt' '$WORK/weights-np1/stdout.txt'"
# The bootstrap's weights are drawn as in the drawn mode: the same replications' weights, so the
# integrated replications differ from the point estimate, and from each other.
check "boot: the two replications differ" \
  test "$(sed -n 1p "$WORK/boot-np1/stdout.txt")" != "$(sed -n 2p "$WORK/boot-np1/stdout.txt")"

# The drawn mode: -integrate 0 is the run without the option, byte for byte (the run record apart
# from its command line and times), and it does depend on the process count.
without_times() {
  jq 'del(.command_line, .started, .finished)' "$WORK/$1/run_2.json"
}
for mode in noboot boot; do
  read -r -a args <<<"${extra[$mode]}"
  run_in "$mode-drawn" 2 "${args[@]}"
  run_in "$mode-drawn0" 2 -integrate 0 "${args[@]}"
  check "$mode: -integrate 0 writes what no option writes" \
    diff -r -x 'run_*.json' "$WORK/$mode-drawn" "$WORK/$mode-drawn0"
  check "$mode: -integrate 0 keeps the run record" \
    cmp -s <(without_times "$mode-drawn") <(without_times "$mode-drawn0")
done
run_in noboot-drawn1 1
check "the drawn estimates move with the process count" \
  bash -c "! cmp -s '$WORK/noboot-drawn/stdout.txt' '$WORK/noboot-drawn1/stdout.txt'"
check "the drawn mode's record has no integrated entry" \
  test "$(jq -c '[.settings.integrate, .pit_values]' "$WORK/noboot-drawn/run_2.json")" = '[null,null]'

check "the integrated run's record names the mode and no PIT seed" \
  test "$(jq -c '[.settings.integrate, .pit_values.mode, .pit_values.seed]' \
    "$WORK/boot-np2/run_2.json")" = '[1,"integrated",null]'
# Resuming a drawn run in the integrated mode would mix the two in one bootstrap file.
(cd "$WORK/boot-drawn" && run_group 2 "${range[@]}" -bootstrap 1 -iter 2 -resume 1 -integrate 1)
check "resume refuses to change the mode" grep -q "integrated PIT values (-integrate)" "$ERR"

# The report says which mode the estimates come from, in the notes and the captions.
"$REPORT" --results "$WORK/boot-np2/results_noboot_2_.txt" --bootstrap-dir "$WORK/boot-np2" \
  --out-dir "$WORK/report" >/dev/null 2>&1 || fail "report: status $?"
check "report: the mode in the Markdown notes" grep -q "^- PIT values: integrated" "$WORK/report/decomposition_women.md"
check "report: the mode in the LaTeX notes to all tables" grep -q "Notes to all tables.*PIT values: integrated" "$WORK/report/notes_women.tex"
"$REPORT" --results "$WORK/boot-drawn0/results_noboot_2_.txt" --bootstrap-dir "$WORK/boot-drawn0" \
  --out-dir "$WORK/report-drawn" >/dev/null 2>&1 || fail "report (drawn): status $?"
check "report: no mode line for drawn PIT values" \
  bash -c "test -s '$WORK/report-drawn/decomposition_women.md' && ! grep -q 'PIT values' '$WORK/report-drawn/decomposition_women.md'"
finish
