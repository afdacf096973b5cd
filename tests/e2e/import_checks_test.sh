#!/usr/bin/env bash
# The importer's refusals of a design or a set of tables that no run could use, as a user meets
# them: the same variable as cluster and stratum; a replicate-weight list that names a variable
# twice, holds the survey weight or a variable of another role; and tables that the estimator
# would refuse (all of them, or some, unless --keep-refused-tables), which end with status 1 and
# leave the folder's earlier import as it was. Then the estimator on an import with a design: the
# options that disagree with the import's roles are named with both columns, and an import.json
# that is malformed or not a regular file is named instead of being copied or skipped silently.
source "$(dirname "$0")/lib.sh"
IMPORT="$BUILD_DIR/tools/import/earndecomp-import"
cd "$WORK"

"$GENERATE" --out orig --gender 2 --first-year 1990 --last-year 1991 --rows 600 --seed 11 >/dev/null
echo "YEAR,SEX,HHGROUP,AGE,SCHOOL,KIDS,WEEKS,HOURS,EARN,WAGE,EDUC,REGION,MARRIED,NONWHITE,WT,PSU,STRAT,W1,W2" >pooled.csv
for year in 1990 1991; do tail -n +2 "orig/data_${year}_females_2020_MR_1.txt"; done |
  awk -v OFS=, '{ hours = $11 == 0 ? 999 : $11
    print $1, $2, $4, $5, $6, $7, $10, hours, $12, $13, $15, $16, $18, $19, 1, 1 + int(NR / 10), 1 + NR % 2, 1, 1 }' >>pooled.csv
columns='[source]
year = "YEAR"
gender = "SEX"

[columns]
age          = "AGE"
schooling    = "SCHOOL"
group        = "HHGROUP"
children     = "KIDS"
weeks        = "WEEKS"
weekly_hours = { var = "HOURS", recode = { "999" = 0 }, other = "keep" }
earnings     = "EARN"
hourly_wage  = "WAGE"
education    = "EDUC"
region       = "REGION"
married      = "MARRIED"
nonwhite     = "NONWHITE"
experience   = { from = "age", cap = 45 }
weight       = "WT"
'
printf '%s' "$columns" >good.toml
"$IMPORT" --mapping good.toml --out data pooled.csv >/dev/null 2>&1
check "the good import: two tables and import.json" test "$(ls data | wc -l)" -eq 3
cp -r data earlier

# design section | the message (after "Error: ")
cases=(
  'cluster = "PSU"
stratum = "PSU"|design.toml: design.stratum: the stratum is PSU, the variable of the cluster (design.cluster): every stratum would hold a single cluster, a design with no variance'
  'replicate_weights = ["W1", "W1"]|design.toml: design.replicate_weights: W1 is named twice, as replicate 1 and as replicate 2'
  'replicate_weights = ["W1", "WT"]|design.toml: design.replicate_weights: replicate 2 is WT, the full-sample survey weight (columns.weight)'
  'cluster = "PSU"
replicate_weights = ["PSU", "W1"]|design.toml: design.replicate_weights: replicate 1 is PSU, the variable of design.cluster (design.cluster)'
  'replicate_weights = ["W1", "AGE"]|design.toml: design.replicate_weights: replicate 2 is AGE, the variable of columns.age (columns.age)'
)
for case in "${cases[@]}"; do
  design="${case%%|*}"; message="${case#*|}"
  { printf '%s\n[design]\n%s\n' "$columns" "$design"; } >design.toml
  set +e; "$IMPORT" --mapping design.toml --out data pooled.csv >out.txt 2>err.txt; status=$?; set -e
  check "${design//$'\n'/ }: status 1" test "$status" -eq 1
  check "${design//$'\n'/ }: the message" grep -qF "Error: $message" err.txt
  check "${design//$'\n'/ }: the earlier import kept" diff -r earlier data
done

# Weekly hours without other = "keep": every hours value but 0 is dropped, no row works, and the
# estimator would refuse both tables.
sed 's/, other = "keep"//' good.toml >nowork.toml
set +e; "$IMPORT" --mapping nowork.toml --out data pooled.csv >out.txt 2>err.txt; status=$?; set -e
check "every table refused: status 1" test "$status" -eq 1
check "every table refused: the message names the rule" grep -qF \
  "Error: pooled.csv: the estimator would refuse every table this import would write; nothing is written and data/ is left as it was" err.txt
check "every table refused: each table's fault" grep -qF "  1991 women: no row has column 9 > 0 and column 10 > 0, so the selected sample is empty" err.txt
check "every table refused: the earlier import kept" diff -r earlier data

# 1991 without working rows: one table of two refused, then written with the option.
awk -F, -v OFS=, 'NR > 1 && $1 == 1991 {$7 = 0} {print}' pooled.csv >half.csv
set +e; "$IMPORT" --mapping good.toml --out data half.csv >out.txt 2>err.txt; status=$?; set -e
check "one table refused: status 1" test "$status" -eq 1
check "one table refused: the message" grep -qF \
  "Error: half.csv: the estimator would refuse 1 of the 2 tables this import would write" err.txt
check "one table refused: the earlier import kept" diff -r earlier data
set +e; "$IMPORT" --mapping good.toml --out data --keep-refused-tables half.csv >out.txt 2>err.txt; status=$?; set -e
check "--keep-refused-tables: status 0" test "$status" -eq 0
check "--keep-refused-tables: the warning still names the table" \
  grep -qF "warning: 1991 women: the estimator would refuse the table" err.txt
check "--keep-refused-tables: both tables written" test -f data/data_1991_females_2020_MR_1.txt

# The estimator on an import with a design: cluster PSU in 21, stratum STRAT in 22, replicate
# weights W1, W2 in 23 and 24.
{ printf '%s\n[design]\ncluster = "PSU"\nstratum = "STRAT"\nreplicate_weights = ["W1", "W2"]\n' "$columns"; } >roles.toml
"$IMPORT" --mapping roles.toml --out design pooled.csv >/dev/null 2>&1
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
study=(-d "$WORK/design/" -startyear 1991 -endyear 1991 -baseyear 1990)
json="$WORK/design/import.json"
# options | the warning after "Warning: import.json: " (empty: none about the import)
cases=(
  "-weights 21|the import maps the survey weight WT in column 20; -weights 21 weighs the rows by column 21 (the cluster PSU)"
  "-weights 20 -bootstrap 1 -iter 2 -cluster 21|the import maps the stratum STRAT in column 22; -cluster 21 without -strata 22 merges PSUs of different strata that share a code and ignores the strata (add -strata 22)"
  "-weights 20 -bootstrap 1 -iter 2 -cluster 22 -strata 21|the import maps the cluster PSU in column 21; -cluster 22 reads column 22 (the stratum STRAT)"
  "-weights 20 -repweights 22:2 -repvariance sdr|the import maps 2 replicate weights in columns 23 to 24; -repweights 22:2 reads columns 22 to 23 (its replicate 1 is column 22, the stratum STRAT)"
  "-weights 20 -bootstrap 1 -iter 2 -cluster 21 -strata 22|"
)
n=0
for case in "${cases[@]}"; do
  options="${case%%|*}"; message="${case#*|}"
  n=$((n + 1)); mkdir "roles$n"; cd "roles$n"
  # shellcheck disable=SC2086
  run_group 1 "${study[@]}" $options
  cd "$WORK"
  check "$options: status 0" test "$STATUS" -eq 0
  if [ -n "$message" ]; then
    check "$options: the warning" grep -qF "Warning: $json: $message" "$ERR"
  else
    check "$options: no warning about the import" sh -c "! grep -qF 'Warning: $json' '$ERR'"
  fi
done

# A malformed import.json is named and not copied into the record; a FIFO is named, not waited on.
cp "$json" good.json
sed 's/"base_year": [0-9]*/"base_year": 1e300/' good.json >"$json"
if ! grep -q '"base_year"' good.json; then
  sed 's/"prices": null/"prices": {"base_year": 1e300}/' good.json >"$json"
fi
mkdir malformed; cd malformed; run_group 1 "${study[@]}" -weights 20; cd "$WORK"
check "a malformed import.json: the run goes on" test "$STATUS" -eq 0
check "a malformed import.json: the field named" grep -qF \
  "Warning: $json: prices.base_year is 1e+300, not a year from 1000 to 9999 (not what the importer writes); it is not copied into the run record" "$ERR"
check "a malformed import.json: not in the record" sh -c "! grep -q '\"import\"' malformed/run_2.json"
rm "$json"; mkfifo "$json"
mkdir fifo; cd fifo; run_group 1 "${study[@]}" -weights 20; cd "$WORK"
check "an import.json FIFO: the run goes on" test "$STATUS" -eq 0
check "an import.json FIFO: named" grep -qF \
  "Warning: $json: not a regular file (a FIFO, socket or device), so it is not read as the import's metadata nor copied into the run record" "$ERR"
rm "$json"; cp good.json "$json"
finish
