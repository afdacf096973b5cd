#!/usr/bin/env bash
# -split 2: r1 and r5 as with -split 1, r2 to r4 moved by the measured bias; the run record names
# the split and a resume with the other split is refused; a -split 2 bootstrap in process groups
# killed twice with SIGKILL and resumed ends with the files of an uninterrupted run, byte for
# byte. -split 3 and the combinations with -order 2 and -detail 1 are refused with a reason.
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1991 --rows 1500 --seed 17 >/dev/null
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
range=(-d "$data" -startyear 1991 -endyear 1991 -baseyear 1990 -integrate 1)
study=("${range[@]}" -bootstrap 1 -iter 30 -groupsize 1 -split 2)

cd "$WORK"
run_into plain 1 "${range[@]}"
run_into split 1 "${range[@]}" -split 2
column() { cut -f"$2" "$WORK/$1/results_noboot_2_.txt" | tail -1; }
check "r1 is that of -split 1" test "$(column plain 2)" = "$(column split 2)"
check "r5 is that of -split 1" test "$(column plain 6)" = "$(column split 6)"
for c in 3 4 5; do
  check "r$((c - 1)) moves with -split 2" test "$(column plain $c)" != "$(column split $c)"
done
# In one group of 3 processes the draws are the same (one per table row, whatever the blocks)
# and only the order of the additions differs.
run_into split3 3 "${range[@]}" -split 2
close() {
  awk 'NR == FNR { for (i = 1; i <= NF; ++i) a[FNR, i] = $i; next }
       { for (i = 2; i <= NF; ++i) { d = $i - a[FNR, i]; if (d < 0) d = -d
           m = $i < 0 ? -$i : $i; if (d > 1e-7 * (m + 1)) bad = 1 } }
       END { exit bad }' "$1" "$2"
}
check "-split 2 in a group of 3 processes agrees with 1 process" \
  close "$WORK/split/results_noboot_2_.txt" "$WORK/split3/results_noboot_2_.txt"
check "the record names split 2" test "$(jq -c '[.settings.split, .split.kind]' "$WORK/split/run_2.json")" = "[2,2]"
check "a record of split 1 does not name the split" test "$(jq -c 'has("split")' "$WORK/plain/run_2.json")" = false

for bad in "-split 3" "-split 2 -order 2" "-split 2 -detail 1"; do
  cd "$WORK" && run_group 1 "${range[@]}" $bad
  check "$bad is refused" test "$STATUS" -ne 0
  check "$bad: the message says why" grep -q -- "-split" "$ERR"
done

run_into whole 3 "${study[@]}"

mkdir -p "$WORK/killed" && cd "$WORK/killed"
for round in 1 2; do
  again=(); [ -f run_2.json ] && again=(-resume 1)
  timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 3 "$PROGRAM" "${study[@]}" "${again[@]}" \
    >/dev/null 2>"$WORK/err$round.txt" &
  launcher=$!
  target=$(($(replications_on_file) + 2))
  for _ in $(seq 1 3000); do
    [ "$(replications_on_file)" -ge "$target" ] && break
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.02
  done
  kill -9 $(pgrep -P "$launcher" || true) $(ranks "$data") 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  check "round $round: no process of the killed run is left" none_left "$data"
  echo "round $round: on file: $(replications_on_file)"
done
run_group 3 "${study[@]}" -split 1 -resume 1
check "a resume with -split 1 is refused" test "$STATUS" -eq 1
check "the refusal names the split" grep -q "participation/hours split (-split)" "$ERR"
run_group 3 "${study[@]}" -resume 1
check "the last resume ends with status 0" test "$STATUS" -eq 0
for f in "$WORK"/whole/intermediate_file_bootstrap*.txt "$WORK"/whole/results_noboot_2_.txt; do
  check "$(basename "$f") is byte-identical to the uninterrupted run's" cmp -s "$f" "$(basename "$f")"
done

# The report of the -split 2 bootstrap: normal intervals by default, nothing marked, the split
# named in the notes.
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
"$REPORT" --bootstrap-dir "$WORK/whole" --out-dir "$WORK/report" >/dev/null 2>&1 ||
  fail "the report of the -split 2 run: status $?"
csv="$WORK/report/decomposition_women.csv"
check "the report's default interval for split 2 is normal" \
  test "$(awk -F, '$2 == "hours" {print $10}' "$csv")" = normal
check "the report marks nothing unreliable under split 2" \
  test -z "$(awk -F, 'NR > 1 && $15 != 0' "$csv")"
check "the report's notes name split 2" grep -q "Participation/hours split 2 (-split 2)" \
  "$WORK/report/decomposition_women.md"

finish
