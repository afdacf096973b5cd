#!/usr/bin/env bash
# The importer's refusals of a design or a set of tables that no run could use, as a user meets
# them: the same variable as cluster and stratum; a replicate-weight list that names a variable
# twice, holds the survey weight or a variable of another role; and tables that the estimator
# would refuse (all of them, or some, unless --keep-refused-tables), which end with status 1 and
# leave the folder's earlier import as it was.
source "$(dirname "$0")/lib.sh"
IMPORT="$BUILD_DIR/tools/import/earndecomp-import"
cd "$WORK"

"$GENERATE" --out orig --gender 2 --first-year 1990 --last-year 1991 --rows 600 --seed 11 >/dev/null
echo "YEAR,SEX,HHGROUP,AGE,SCHOOL,KIDS,WEEKS,HOURS,EARN,WAGE,EDUC,REGION,MARRIED,NONWHITE,WT,PSU,STRAT,W1,W2" >pooled.csv
for year in 1990 1991; do tail -n +2 "orig/data_${year}_females_2020_MR_1.txt"; done |
  awk -v OFS=, '{ hours = $11 == 0 ? 999 : $11
    print $1, $2, $4, $5, $6, $7, $10, hours, $12, $13, $15, $16, $18, $19, 1, int(NR / 10), NR % 2, 1, 1 }' >>pooled.csv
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
finish
