#!/usr/bin/env bash
# The run record of a bootstrap run written with -outdir into a folder that does not exist yet:
# every output lands there and nowhere else, the record is JSON that names the inputs with their
# checksums, and a year whose table has two identical regressor columns (a singular wage
# regression; logits that start from the identity and stop on the iteration limit) is flagged
# in the record and on standard error.
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1976 --last-year 1977 --rows 2000 --seed 3 >/dev/null
# Column 18 (non-white) becomes a copy of column 17 (married) in 1977.
year_table="${data}data_1977_females_2020_MR_1.txt"
awk 'BEGIN {OFS = "\t"} NR == 1 {print; next} {$19 = $18; print}' "$year_table" >"$WORK/t"
mv "$WORK/t" "$year_table"

cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
run_group 2 -d "$data" -startyear 1976 -endyear 1977 -bootstrap 1 -iter 2 -outdir runs/first
check "exits 0" test "$STATUS" -eq 0
out=runs/first
check "results, bootstrap files and record are in the output folder" \
  test -s $out/results_noboot_2_.txt -a -s $out/intermediate_file_bootstrap1977.txt -a -s $out/run_2.json
check "nothing is written in the working directory" \
  test -z "$(ls -A | grep -v -e '^data$' -e '^runs$' -e '^out.txt$' -e '^err.txt$')"
check "two printed lines per year: the point estimates print none" \
  test "$(grep -c '^1977	' "$OUT")" -eq 2
check "standard error flags the iteration limit" \
  grep -q '^Warning: year 1977: threshold logit [0-9]* of the year side: iteration limit$' "$ERR"
check "standard error flags the singular regression" \
  grep -q '^Warning: year 1977: singular wage regression (year side)$' "$ERR"
check "the point estimates' singular regression is reported on standard error" grep -qx singular "$ERR"

record=$out/run_2.json
check "the record is a JSON object" jq -e 'type == "object"' $record
check "the record says the run finished" test "$(jq -r .status $record)" = finished
check "the record names its outputs" \
  test "$(jq -r '.outputs.results, .outputs.bootstrap["1977"]' $record | tr '\n' ' ')" = \
    "results_noboot_2_.txt intermediate_file_bootstrap1977.txt "
check "the record has each table's checksum" \
  test "$(jq -r '.inputs[] | select(.year == 1977) | .sha256' $record)" = "$(sha256sum "$year_table" | cut -d' ' -f1)"
check "the record gives each input table's size in bytes" \
  test "$(jq -r '.inputs[] | select(.year == 1977) | .bytes' $record)" = "$(stat -c %s "$year_table")"
check "1977 is flagged with a limit among its fits" \
  jq -e '.years[] | select(.year == 1977) | .flagged and
         ([.point_estimate.fits.year[].outcome] | index("limit") != null) and
         .point_estimate.singular == 1 and .bootstrap.flagged_replications == 2' $record
check "the record's program version is filled in" jq -e '.program.version | length > 0' $record

# A run that ends on a missing table leaves its record marked as failed (one process: in a
# group the launcher may end process 0 before it has written the record).
run_group 1 -d "$data" -startyear 1976 -endyear 1978 -outdir runs/missing
check "a missing table exits 1" test "$STATUS" -eq 1
check "and leaves the record marked as failed, with an end time" \
  jq -e '.status == "failed" and (.finished | length > 0)' runs/missing/run_2.json

# An output folder that cannot be made ends the group with a message naming it.
touch not-a-folder
run_group 2 -d "$data" -startyear 1976 -endyear 1976 -outdir not-a-folder
check "an output folder that is a file exits 1" test "$STATUS" -eq 1
check "and names it" grep -q 'not-a-folder' "$ERR"

finish
