#!/usr/bin/env bash
# A study that cannot silently lose work: a run into a folder whose record describes a bootstrap
# is refused unless -resume says what to do (1 continue, 0 start afresh, 2 either); one run at a
# time holds the folder; a run that fails before its first year leaves the record alone; SIGTERM
# leaves an "interrupted" record, a note of what is saved and the standard output of every row on
# file, and a lockstep bootstrap stopped in its second year resumes byte-identical; the command
# line's warnings; the import's metadata carried into the record.
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 1500 --seed 11 >/dev/null
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
cd "$WORK"
boot=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990 -bootstrap 1 -iter 8)
point=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990)

run_group 2 "${boot[@]}" -outdir whole
check "the uninterrupted bootstrap ends with status 0" test "$STATUS" -eq 0
cp -r whole boot

# refused NAME PATTERN ARGS...: the run fails with status 1, PATTERN on standard error and the
# folder's record and bootstrap files as they were.
refused() {
  local name="$1" pattern="$2"; shift 2
  local before; before="$(cat boot/run_2.json boot/intermediate_file_bootstrap*.txt | sha256sum)"
  run_group 2 "$@" -outdir boot
  check "$name: refused with status 1" test "$STATUS" -eq 1
  check "$name: the message says it" grep -qF -- "$pattern" "$ERR"
  check "$name: the record and the bootstrap files are untouched" \
    test "$(cat boot/run_2.json boot/intermediate_file_bootstrap*.txt | sha256sum)" = "$before"
}
refused "a point run into a finished bootstrap's folder" \
  "boot/run_2.json describes a finished bootstrap run (status \"finished\") with other settings, whose replications a new run would overwrite: 1991: 8 of 8 replications, 1992: 8 of 8." \
  "${point[@]}"
refused "a bootstrap of other settings" "  seed (-seed): 5489 in the record, 7 now" "${boot[@]}" -seed 7
before="$(cat boot/run_2.json boot/intermediate_file_bootstrap*.txt | sha256sum)"
run_group 2 "${boot[@]}" -outdir boot
check "the same finished bootstrap run again: status 0" test "$STATUS" -eq 0
check "and the same files" cmp -s whole/intermediate_file_bootstrap1992.txt boot/intermediate_file_bootstrap1992.txt
check "the same finished run again: it says it is finished" grep -qF \
  "Note: boot/run_2.json describes this run, finished (1991: 8 of 8 replications, 1992: 8 of 8), and its input tables and files are as it recorded them: nothing is run again. -resume 0 runs it again from the start" "$ERR"
check "the same finished run again: nothing is run, nothing printed or rewritten" \
  test ! -s "$OUT" -a "$(cat boot/run_2.json boot/intermediate_file_bootstrap*.txt | sha256sum)" = "$before"
run_group 2 "${boot[@]}" -outdir boot -resume 1
check "-resume 1 on a finished run says so" grep -qF \
  "Note: -resume 1: boot/run_2.json describes a finished run; every replication is on file (1991: 8 of 8, 1992: 8 of 8), so only the point estimates are run again" "$ERR"
check "-resume 1 on a finished run: the same files" \
  cmp -s whole/intermediate_file_bootstrap1992.txt boot/intermediate_file_bootstrap1992.txt
# A finished run whose bootstrap file was cut short is run again from the start, with the reason.
sed -i '1s/^8/7/; $d' boot/intermediate_file_bootstrap1992.txt
run_group 2 "${boot[@]}" -outdir boot
check "a finished run with a damaged file: run again" grep -qF \
  "Note: boot/run_2.json describes this run, finished, but boot/intermediate_file_bootstrap1992.txt is not the file of 8 replications the record counts: it is run again from the start" "$ERR"
check "a finished run with a damaged file: the files of the uninterrupted run" \
  cmp -s whole/intermediate_file_bootstrap1992.txt boot/intermediate_file_bootstrap1992.txt

# An unfinished bootstrap (its record says "running", 1992 not begun).
jq '.status = "running" | del(.finished) | .years |= map(select(.year == 1991))' whole/run_2.json >boot/run_2.json
rm boot/intermediate_file_bootstrap1992.txt
refused "a rerun of an unfinished bootstrap without -resume" \
  "boot/run_2.json describes an unfinished bootstrap run (status \"running\"), whose replications a new run would overwrite: 1991: 8 of 8 replications." \
  "${boot[@]}"
check "the refusal says how to go on" grep -qF -- "-resume 1 continues it; -resume 0 starts afresh and discards them" "$ERR"
refused "a point run into an unfinished bootstrap's folder" "describes an unfinished bootstrap run" "${point[@]}"
cp boot/run_2.json unfinished.json
run_group 2 "${boot[@]}" -outdir boot -resume 2
check "-resume 2 continues the unfinished run" test "$STATUS" -eq 0
check "-resume 2 says what it kept, per year" grep -qF \
  "Note: -resume 2: kept from boot/run_2.json the replications on file (1991: 8 of 8, 1992: 0 of 8); 8 to run" "$ERR"
check "-resume 2: the files are the uninterrupted run's" \
  cmp -s whole/intermediate_file_bootstrap1992.txt boot/intermediate_file_bootstrap1992.txt
check "-resume 2: the record lists the resume" jq -e '.resume.resumed_at | length == 1' boot/run_2.json
cp unfinished.json boot/run_2.json
# -resume 0 with a table the checks refuse: the run replaces nothing, so it says nothing of
# discarding.
mkdir -p "$WORK/short/"
cp "$data"/*1990* "$data"/*1991* "$WORK/short/"
refused "-resume 0 with a missing table" "File not found: $WORK/short/data_1992_females_2020_MR_1.txt" \
  -d "$WORK/short/" -startyear 1991 -endyear 1992 -baseyear 1990 -resume 0
check "-resume 0 refused by the checks says nothing is discarded" test -z "$(grep discarded "$ERR")"
run_group 2 "${point[@]}" -outdir boot -resume 0
check "-resume 0 starts afresh: status 0" test "$STATUS" -eq 0
check "-resume 0 says what is discarded" grep -qF \
  "Note: -resume 0: starting afresh; the bootstrap run of boot/run_2.json (status \"running\") is discarded with its replications (1991: 8 of 8 replications)" "$ERR"
check "-resume 0: the record is the point run's" jq -e '.settings.bootstrap == false' boot/run_2.json
run_group 2 "${point[@]}" -outdir fresh -resume 2
check "-resume 2 into a new folder starts: status 0" test "$STATUS" -eq 0
run_group 2 "${boot[@]}" -outdir new -resume 1
check "-resume 1 into a new folder stays an error" test "$STATUS" -eq 1
check "and says so" grep -q "run_2.json: no run record here" "$ERR"

# Repeated point runs in the working directory replace their record as ever.
mkdir cwd && cd cwd
run_group 2 "${point[@]}"; first=$STATUS
run_group 2 "${point[@]}"
check "repeated point runs in the working directory: status 0 twice" test "$first$STATUS" = 00
cd "$WORK"

# A run that fails before its first year (a table missing) leaves the record alone.
cp unfinished.json boot/run_2.json
run_group 2 -d "$data" -startyear 1991 -endyear 1993 -baseyear 1990 -bootstrap 1 -iter 8 -outdir boot -resume 0
check "a run that fails its checks: status 1" test "$STATUS" -eq 1
check "and leaves the record of the run to resume as it was" cmp -s unfinished.json boot/run_2.json

# One run at a time: a second run while the folder's lock is held is refused.
flock boot/.run_2.lock sleep 30 &
holder=$!
sleep 0.3
run_group 2 "${boot[@]}" -outdir boot -resume 1
check "a run into a locked folder: status 1" test "$STATUS" -eq 1
check "and the message names the lock" \
  grep -qF "Error: boot/.run_2.lock: another run is writing into this folder" "$ERR"
kill "$holder"; wait "$holder" 2>/dev/null || true

# SIGTERM to every process (as a batch system sends it) while a lockstep bootstrap is in its
# second year: the record is "interrupted", standard error says what is saved, standard output
# has every row that is on file, and -resume 1 ends byte-identical to the uninterrupted run.
long=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990 -bootstrap 1 -iter 40)
run_group 2 "${long[@]}" -outdir longwhole
timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 2 "$PROGRAM" "${long[@]}" -outdir stopped \
  >stopped.out 2>stopped.err &
launcher=$!
for _ in $(seq 1 3000); do
  [ -f stopped/intermediate_file_bootstrap1992.txt ] && break
  sleep 0.02
done
ranks=$(pgrep -P "$(pgrep -P "$launcher")" || true)
kill -TERM $ranks
set +e; wait "$launcher"; stop_status=$?; set -e
check "SIGTERM: the processes end with 128 + 15" test "$stop_status" -eq 143
check "SIGTERM: the record is marked interrupted" jq -e '.status == "interrupted"' stopped/run_2.json
saved_1992="$(head -1 stopped/intermediate_file_bootstrap1992.txt | cut -f1)"
check "SIGTERM: standard error says what is saved" grep -qF \
  "Stopped by SIGTERM. Saved: stopped/results_noboot_2_.txt holds year 1991 (1 of 2); bootstrap replications 1991: 40 of 40 replications, 1992: $saved_1992 of 40." stopped.err
check "SIGTERM: every row on file has its line on standard output" \
  test "$(grep -c '^1992	.*	.*	.*	.*	' stopped.out)" -ge "$saved_1992"
run_group 2 "${long[@]}" -outdir stopped -resume 1
check "the stopped lockstep run resumes: status 0" test "$STATUS" -eq 0
for f in longwhole/*.txt; do
  check "resumed $(basename "$f") is byte-identical" cmp -s "$f" "stopped/$(basename "$f")"
done

# The command line.
run_group 2 "${point[@]}" -Gender 1
check "an unknown option word: status 2" test "$STATUS" -eq 2
check "an unknown option word is named" grep -qF "unknown option '-Gender'" "$ERR"
run_group 1 -h
for option in -d -gender -startyear -endyear -baseyear -bootstrap -iterations -outdir -weights \
  -wageweights -groupsize -resume -progress -seed -integrate -detail -order; do
  check "-h lists $option" grep -q -- "^	$option[ ,]" "$OUT"
done
run_group 2 "${point[@]}" -iter 20 -outdir iter
check "-iterations without bootstrap warns" \
  grep -qF "Warning: -iterations has no effect without -bootstrap 1" "$ERR"
run_group 2 -d "$data" -startyear 1992 -endyear 1991 -baseyear 1990 -outdir empty
check "a start year one past the end year: status 0" test "$STATUS" -eq 0
check "and a warning that no year is analysed" \
  grep -qF "Warning: -startyear 1992 is one year after -endyear 1991: no year is analysed" "$ERR"
check "and the empty results table" test "$(cat empty/results_noboot_2_.txt)" = "0	6"

# The import's metadata of these tables goes into the record; its weight asks for -weights.
tables="$(for y in 1990 1991 1992; do
  printf '{"file": "data_%s_females_2020_MR_1.txt", "year": %s, "gender": 2, "sha256": "%s"},' \
    "$y" "$y" "$(sha256sum "${data}data_${y}_females_2020_MR_1.txt" | cut -d' ' -f1)"; done)"
echo "{\"format\": \"earndecomp-import\", \"format_version\": 1, \"weight\": {\"variable\": \"ASECWT\", \"column\": 20}, \"tables\": [${tables%,}]}" >"${data}import.json"
run_group 2 "${point[@]}" -outdir imported
check "with import.json: status 0" test "$STATUS" -eq 0
check "the record holds the import's metadata under \"import\"" \
  jq -e '.import.weight.variable == "ASECWT" and (.import.tables | length == 3)' imported/run_2.json
check "the unused weight is named" grep -qF \
  "the tables carry the survey weight ASECWT in column 20, but -weights is not given" "$ERR"
sed -i 's/"sha256": "[0-9a-f]/"sha256": "x/' "${data}import.json"
run_group 2 "${point[@]}" -outdir other
check "metadata of other tables is not copied" jq -e 'has("import") | not' other/run_2.json
rm "${data}import.json"

# Thin top hours categories: three rows of 52 weeks of 99 hours leave a handful of rows above
# the top thresholds, whose logits stop at the iteration limit; one warning per side says so,
# with a cap computed from the table. The cap it names removes every flag of the year side.
mkdir thin
cp "$data"/data_199[01]_females_2020_MR_1.txt thin/
awk 'BEGIN {OFS = "\t"} NR == 1 {print; next} NR <= 4 && $10 > 0 {$10 = 52; $11 = 99} {print}' \
  "$data/data_1991_females_2020_MR_1.txt" >thin/data_1991_females_2020_MR_1.txt
run_group 1 -d thin/ -startyear 1991 -endyear 1991 -baseyear 1990 -outdir thinrun
check "thin categories: one warning for the year side, with the rows above the thresholds" \
  test "$(grep -c "^Warning: year 1991: [0-9]* threshold logits of the year side did not converge strongly (iteration limit or weak convergence) with few rows at or above the threshold (.* of 1500 rows): thin top hours categories; top-coding weekly hours in the import mapping removes them (e.g. cap = [0-9]*: K is then at most [0-9]*, and threshold [0-9]* is the highest that 5% of the rows reach now)" "$ERR")" -eq 1
check "thin categories: not listed one by one on standard error" \
  test "$(grep -c "threshold logit [0-9]* of the year side: iteration limit" "$ERR")" -eq 0
cap="$(grep -o "year side did not converge.*e.g. cap = [0-9]*" "$ERR" | grep -o "[0-9]*$")"
awk -v cap="$cap" 'BEGIN {OFS = "\t"} NR == 1 {print; next} $11 > cap {$11 = cap} {print}' \
  thin/data_1991_females_2020_MR_1.txt >thin/capped.txt
mv thin/capped.txt thin/data_1991_females_2020_MR_1.txt
run_group 1 -d thin/ -startyear 1991 -endyear 1991 -baseyear 1990 -outdir cappedrun
check "thin categories: the advised cap ($cap) leaves no flag of the year side" \
  jq -e '[.years[0].flags[] | select(test("year side"))] | length == 0' cappedrun/run_2.json

finish
