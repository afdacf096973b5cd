#!/usr/bin/env bash
# earndecomp-import through its command line, where a study could go wrong unseen: a new import
# into the folder of an earlier one of other years and filters leaves none of the earlier tables
# and names those removed, so that the estimator cannot compare a stale year with the new ones; a
# folder holding a table no import lists is refused and left as it was; and a missing code typed
# one digit short for the wage income leaves the code in the tables, which the summary's warnings
# name with the value as the mapping would list it.
source "$(dirname "$0")/lib.sh"
IMPORT="$BUILD_DIR/tools/import/earndecomp-import"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
cd "$WORK"

"$GENERATE" --out orig --gender 2 --first-year 1990 --last-year 1992 --rows 600 --seed 5 >/dev/null
# The extract: the generated rows with named variables (fields are numbered from 1, table columns
# from 0: column c is field c + 1), AGE only for the filter, experience as a variable.
extract() {
  echo "YEAR,SEX,HHGROUP,AGE,KIDS,WEEKS,HOURS,EARN,WAGE,EDUC,REGION,MARRIED,NONWHITE,EXPER"
  for year in "$@"; do
    tail -n +2 "orig/data_${year}_females_2020_MR_1.txt"
  done | awk -v OFS=, '{print $1, $2, $4, $5, $7, $10, $11, $12, $13, $15, $16, $18, $19, $20}'
}
extract 1990 1991 1992 >all.csv
extract 1991 1992 >later.csv
# mapping FILE [KEEP]: the mapping, with a [source] keep filter when KEEP is given.
mapping() {
  {
    printf '[source]\nyear = "YEAR"\ngender = "SEX"\n'
    [ -n "${2:-}" ] && printf 'keep = %s\n' "$2"
    cat <<'TOML'
[columns]
experience   = "EXPER"
education    = "EDUC"
group        = "HHGROUP"
region       = "REGION"
children     = "KIDS"
married      = "MARRIED"
nonwhite     = "NONWHITE"
weeks        = "WEEKS"
weekly_hours = "HOURS"
earnings     = "EARN"
hourly_wage  = "WAGE"
TOML
  } >"$1"
}
mapping all.toml
mapping prime.toml '{ AGE = [25, 54] }'
import() {
  set +e
  "$IMPORT" "$@" >"$OUT" 2>"$ERR"
  STATUS=$?
  set -e
}
tables() { (cd "$1" && ls | tr '\n' ' '); }

# A stale import: 1990-1992 first, then 1991-1992 of prime age into the same folder.
import --mapping all.toml --out data/ all.csv
check "the first import: status 0" test "$STATUS" -eq 0
check "the first import names no removed table" bash -c "! grep -q '^removed' '$OUT'"
import --mapping prime.toml --out data/ later.csv
check "the new import into the earlier one's folder: status 0" test "$STATUS" -eq 0
check "the folder holds the new set only, no 1990 table" test "$(tables data)" = \
  "data_1991_females_2020_MR_1.txt data_1992_females_2020_MR_1.txt import.json "
check "the summary names the removed table" grep -qxF \
  "removed from data/ the earlier import's table that this import does not write: data_1990_females_2020_MR_1.txt" "$OUT"
check "import.json lists the new tables only" \
  test "$(jq -c '[.tables[].year]' data/import.json)" = "[1991,1992]"
check "the command printed has the new first year as its base, the years after it" grep -qF -- \
  "-d data/ -gender 2 -startyear 1992 -endyear 1992 -baseyear 1991 -integrate 1" "$OUT"
# The estimator with the study's old command does not find the stale year; with the new one it
# compares the new tables only, and records them as the import's.
run_group 2 -d data/ -startyear 1990 -endyear 1992 -baseyear 1990 -outdir old
check "the old command on the new folder: status 1" test "$STATUS" -eq 1
check "and the message names the year's missing table" \
  grep -qxF "File not found: data/data_1990_females_2020_MR_1.txt" "$ERR"
run_group 2 -d data/ -startyear 1991 -endyear 1992 -baseyear 1991 -outdir new
check "the new command: status 0" test "$STATUS" -eq 0
check "the results hold 1991 and 1992" \
  test "$(tail -n +2 new/results_noboot_2_.txt | cut -f1 | tr '\n' ' ')" = "1991 1992 "
check "the record carries the new import, with its filter" \
  jq -e '(.import.tables | map(.year) == [1991, 1992]) and .import.rows.dropped > 0' new/run_2.json
import --mapping prime.toml --out data/ later.csv
check "the same import again removes nothing more and says nothing of it" \
  bash -c "test $STATUS -eq 0 && ! grep -q '^removed' '$OUT'"

# A table no import lists (copied in by hand) is a user's file: refused, nothing deleted.
cp orig/data_1990_females_2020_MR_1.txt data/
before="$(cd data && sha256sum ./*)"
import --mapping all.toml --out data/ all.csv
check "a folder with a table import.json does not list: status 1" test "$STATUS" -eq 1
check "and the refusal names the table" grep -qxF \
  "Error: data/: holds files that no earlier import wrote (data_1990_females_2020_MR_1.txt); the import replaces the whole folder, so name a new or empty folder, or one that holds an earlier import only" "$ERR"
check "and the folder is as it was" test "$(cd data && sha256sum ./*)" = "$before"
import --mapping all.toml --out orig/ all.csv
check "the generator's tables without import.json: status 1" test "$STATUS" -eq 1
check "and the refusal says there is no import.json" grep -qxF \
  "Error: orig/: holds files that no earlier import wrote (data_1990_females_2020_MR_1.txt, data_1991_females_2020_MR_1.txt, data_1992_females_2020_MR_1.txt; there is no import.json); the import replaces the whole folder, so name a new or empty folder, or one that holds an earlier import only" "$ERR"

# The wage income's missing code is 9999999 in the extract, typed 9999998 in the mapping: the
# rows holding it stay in as earnings of 9999999 (and hourly wages far above the median).
awk -F, -v OFS=, 'NR > 1 && $6 > 0 && NR % 50 == 0 {$8 = 9999999} {print}' all.csv >coded.csv
sed 's/^earnings .*/earnings     = { var = "EARN", missing = [9999998] }/; s/^hourly_wage .*/hourly_wage  = { from = "earnings" }/' \
  all.toml >typo.toml
import --mapping typo.toml --out typo/ coded.csv
check "the mistyped code: the import succeeds" test "$STATUS" -eq 0
code_rows="$(awk -F'\t' '$17 > 0 && $12 == 9999999' typo/data_1990_females_2020_MR_1.txt | wc -l)"
check "working rows of the 1990 table hold the code" test "$code_rows" -ge 3
check "the warning names the code in full, as the mapping would list it" grep -qxF \
  "warning: 1990 women: earnings (EARN) 9999999 is the largest value and $code_rows of the $(awk -F'\t' 'NR > 1 && $17 > 0' typo/data_1990_females_2020_MR_1.txt | wc -l) working rows hold it; a value repeated at the top of a range is often a code for \"not known\": recode it or list it under missing if it is one" "$ERR"
check "the wages a hundred times the median are named" grep -qE \
  "^warning: 1990 women: $code_rows of the [0-9]+ working rows have an hourly wage above 100 times the median \([0-9.]+\), up to [0-9.e+]+; an unrecoded missing code in earnings, weeks or weekly hours gives such wages$" "$ERR"
check "every year's table is warned of" test "$(grep -c "earnings (EARN) 9999999 is the largest value" "$ERR")" -eq 3
check "the spread line shows the wage code's effect" \
  grep -qE "^  working rows: hourly wage median [0-9.]+, 99th percentile [0-9]{4}" "$OUT"
sed -i 's/missing = \[9999998\]/missing = [9999999]/' typo.toml
import --mapping typo.toml --out typo/ coded.csv
check "with the code listed the rows are dropped, with their reason" \
  grep -qE "^1990 women: 600 read, [0-9]+ kept, $code_rows dropped \(EARN missing: $code_rows\);" "$OUT"
check "and no warning is left" test ! -s "$ERR"

finish
