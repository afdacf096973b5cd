#!/usr/bin/env bash
# A run stopped by an earlier build (a record of format 3, which names the count of logits with a
# singular starting matrix reached_line_242 and carries no digests of the coefficient and detail
# files) is continued by this build with -resume 1 and ends with the files of an uninterrupted
# run of this build, byte for byte, and its record's counts. The record and the files in
# tests/e2e/records/format3_interrupted were written by that build on the tables generated here
# (stopped by SIGTERM after 11 of 16 replications); only its program version is set to this
# build's, as a resume asks the same program.
source "$(dirname "$0")/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 1000 --seed 11 >/dev/null
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
study=(-d "$data" -startyear 1991 -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 16 -groupsize 1
  -detail 1)
cd "$WORK"
run_into whole 2 "${study[@]}"
version="$(jq -r .program.version whole/run_2.json)"
mkdir resumed && cp "$here"/records/format3_interrupted/* resumed/
cd resumed
check "the earlier record is of format 3" test "$(jq .format_version run_2.json)" -eq 3
check "the earlier record counts 11 replications" \
  test "$(jq '.years[0].bootstrap.replications' run_2.json)" -eq 11
jq --arg v "$version" '.program.version = $v' run_2.json >record.json && mv record.json run_2.json
run_group 2 "${study[@]}" -resume 1
check "the resume ends with status 0" test "$STATUS" -eq 0
check "the resume runs the 5 replications left" test "$(grep -c '^1991' "$OUT")" -eq 5
for f in "$WORK"/whole/*.txt; do
  [ "$(basename "$f")" = stdout.txt ] && continue
  check "$(basename "$f") is byte-identical to the uninterrupted run's" cmp -s "$f" "$(basename "$f")"
done
counts() { jq -c '.format_version, [.years[] | {year, flagged, flags, bootstrap, detail_file_sha256}], .outputs' "$1"; }
check "the record counts every replication once, with this build's digests" \
  cmp -s <(counts "$WORK/whole/run_2.json") <(counts run_2.json)
check "the record keeps the earlier start" \
  test "$(jq -r .started run_2.json)" = "$(jq -r .started "$here"/records/format3_interrupted/run_2.json)"

finish
