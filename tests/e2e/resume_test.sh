#!/usr/bin/env bash
# A bootstrap run in groups killed (SIGKILL to the launcher) at random moments and continued with
# -resume 1 once none of its processes is left, several times over, ends with bootstrap files and
# wage coefficient files byte-identical to an uninterrupted run. A resume is refused, with a message naming the
# difference, when a table, a setting or the group size has changed, and a damaged bootstrap
# file is an error.
# ctest processors: 3
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 2000 --seed 11 >/dev/null
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
study=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990 -bootstrap 1 -iter 60 -groupsize 1)

mkdir "$WORK/whole" "$WORK/killed"
cd "$WORK/whole"
run_group 3 "${study[@]}"
check "the uninterrupted run ends with status 0" test "$STATUS" -eq 0

# wait_for_total N PID: until N replications are on file or process PID has ended.
wait_for_total() {
  for _ in $(seq 1 3000); do
    [ "$(replications_on_file)" -ge "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.02
  done
}

cd "$WORK/killed"
RANDOM=$$
for round in 1 2 3 4; do
  again=(); [ -f run_2.json ] && again=(-resume 1)
  timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 3 "$PROGRAM" "${study[@]}" "${again[@]}" \
    >/dev/null 2>"$WORK/err$round.txt" &
  launcher=$!
  # A random moment: once a few more replications are on file, then a random fraction of one.
  wait_for_total $(($(replications_on_file) + 1 + RANDOM % 20)) "$launcher"
  sleep "0.0$((RANDOM % 10))"
  # The launcher is the child of timeout.
  kill -9 $(pgrep -P "$launcher") 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  check "round $round: no process of the killed run is left" none_left "$data"
  [ "$round" -eq 1 ] && first_started="$(jq -r .started run_2.json)"
  echo "round $round: replications on file: $(head -qn1 intermediate_file_bootstrap*.txt 2>/dev/null | cut -f1 | tr '\n' ' ')"
done
run_group 2 "${study[@]}" -resume 1
check "the last resume (with fewer groups) ends with status 0" test "$STATUS" -eq 0
check "the uninterrupted run keeps the coefficients of each year" \
  test "$(ls "$WORK"/whole/wage_coefficients_bootstrap*.txt | wc -l)" -eq 2
for f in "$WORK"/whole/intermediate_file_bootstrap*.txt "$WORK"/whole/wage_coefficients_bootstrap*.txt; do
  check "$(basename "$f") is byte-identical to the uninterrupted run's" cmp -s "$f" "$(basename "$f")"
done
# The record of the resumed run counts every replication once, as the uninterrupted run's does,
# whichever run made it, and lists its files; it keeps the first start and every resume.
counts() { jq -c '[.years[] | {year, flagged, flags, bootstrap}], .outputs' "$1"; }
check "the record counts the replications of every run" cmp -s <(counts "$WORK/whole/run_2.json") <(counts run_2.json)
check "the record keeps the start of the first run" test "$(jq -r .started run_2.json)" = "$first_started"
check "the record lists the four resumes" test "$(jq '.resume.resumed_at | length' run_2.json)" -eq 4
check "the uninterrupted run's record lists no resume" test "$(jq .resume "$WORK/whole/run_2.json")" = null

# refused NAME PATTERN ARGS...: a resume with ARGS fails with status 1 and PATTERN on stderr.
refused() {
  local name="$1" pattern="$2"; shift 2
  run_group 3 "$@" -resume 1
  check "$name: refused" test "$STATUS" -eq 1
  check "$name: the message names it" grep -q -- "$pattern" "$ERR"
}
refused "more iterations" "iterations (-iterations): 60 in the record, 61 now" "${study[@]}" -iter 61
refused "another seed" "seed (-seed): 5489 in the record, 3 now" "${study[@]}" -seed 3
groups3=("${study[@]}"); groups3[${#groups3[@]}-1]=3
refused "another group size" "processes per group (-groupsize): 1 in the record, 3 now" "${groups3[@]}"
table="${data}data_1992_females_2020_MR_1.txt"
cp "$table" "$WORK/table.bak"
sed -i '2s/^\([0-9]\)/9/' "$table"
refused "a changed table" "input table $table: its contents have changed" "${study[@]}"
cp "$WORK/table.bak" "$table"
echo "1 2 3" >>"$table"
# Numbers after the last row: the check before the first year refuses the table itself.
refused "a longer table" "$table: expected .* numbers, found" "${study[@]}"
cp "$WORK/table.bak" "$table"

# Stopped between the two writes, a run leaves replications on file that its record does not count
# yet: they are run again, to the same rows.
cp run_2.json "$WORK/record.bak"
# (The record of that moment counts 50 and carries the digests of the bootstrap and coefficient
# files of those 50.)
first50() { { printf '50\t%s\n' "$(head -n 1 "$1" | cut -f2)"; sed -n 2,51p "$1"; } | sha256sum | cut -d' ' -f1; }
jq --arg d "$(first50 intermediate_file_bootstrap1992.txt)" \
  --arg c "$(first50 wage_coefficients_bootstrap1992.txt)" '(.years[] | select(.year == 1992) | .bootstrap) |=
  (.replications = 50 | .bootstrap_file_sha256 = $d | .coefficient_file_sha256 = $c)' "$WORK/record.bak" >run_2.json
run_group 3 "${study[@]}" -resume 1
check "uncounted replications: the resume ends with status 0" test "$STATUS" -eq 0
check "uncounted replications: a note says they are run again" \
  grep -q "intermediate_file_bootstrap1992.txt: replications 51 to 60 are run again" "$ERR"
check "uncounted replications: the file is the uninterrupted run's" \
  cmp -s "$WORK/whole/intermediate_file_bootstrap1992.txt" intermediate_file_bootstrap1992.txt
check "uncounted replications: the coefficient file is the uninterrupted run's" \
  cmp -s "$WORK/whole/wage_coefficients_bootstrap1992.txt" wage_coefficients_bootstrap1992.txt
cp "$WORK/record.bak" run_2.json
cp intermediate_file_bootstrap1992.txt "$WORK/boot.bak"
{ printf '30\t6\n'; sed -n 2,31p "$WORK/boot.bak"; } >intermediate_file_bootstrap1992.txt
refused "a bootstrap file older than the record" \
  "intermediate_file_bootstrap1992.txt: not the bootstrap file the run record counts: it holds 30 replications, the record counts 60" "${study[@]}"
cp "$WORK/boot.bak" intermediate_file_bootstrap1992.txt
coefficients=wage_coefficients_bootstrap1992.txt
cp "$coefficients" "$WORK/coefficients.bak"
{ printf '30\t%s\n' "$(head -1 "$WORK/coefficients.bak" | cut -f2)"; sed -n 2,31p "$WORK/coefficients.bak"; } >"$coefficients"
refused "a coefficient file older than the record" \
  "$coefficients: holds 30 replications, but the run record counts 60" "${study[@]}"
cp "$WORK/coefficients.bak" "$coefficients"

head -c 200 intermediate_file_bootstrap1992.txt >cut.txt && mv cut.txt intermediate_file_bootstrap1992.txt
refused "a damaged bootstrap file" "intermediate_file_bootstrap1992.txt" "${study[@]}"
rm run_2.json
refused "no run record" "run_2.json: no run record here" "${study[@]}"

finish
