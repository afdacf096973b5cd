#!/usr/bin/env bash
# earndecomp-import end to end: generated sample tables written as one pooled CSV with named
# variables (survey-style codes: 999 weekly hours for non-workers, a missing-value code, people
# outside the age range) and imported with a mapping that undoes those codes give the same
# tables, and the estimator's results tables on them are byte-identical to its results on the
# originals. Also the exit status of a bad command line (2) and of bad input (1), and that
# nothing is written after an error.
# ctest processors: 4
source "$(dirname "$0")/lib.sh"
IMPORT="$BUILD_DIR/tools/import/earndecomp-import"
# Unbound ranks: side-by-side test groups would otherwise all be pinned to the first cores.
export OMPI_MCA_hwloc_base_binding_policy=none
cd "$WORK"

"$GENERATE" --out orig --gender 1 --first-year 1990 --last-year 1991 --rows 3000 --seed 11 >/dev/null
"$GENERATE" --out orig --gender 2 --first-year 1990 --last-year 1991 --rows 3000 --seed 11 >/dev/null

# One pooled extract: per year the men's and women's rows interleaved, every variable named, a
# survey weight of 1, and rows that the mapping must drop placed between them.
echo "ID,YEAR,SEX,HHGROUP,AGE,SCHOOL,KIDS,WEEKS,HOURS,EARN,WAGE,EDUC,REGION,MARRIED,NONWHITE,WT" >pooled.csv
for year in 1990 1991; do
  paste -d '\n' <(tail -n +2 "orig/data_${year}_males_2020_MR_1.txt") \
                <(tail -n +2 "orig/data_${year}_females_2020_MR_1.txt")
done | awk -v OFS=, '{
  # Fields are numbered from 1, table columns from 0: column c is field c + 1.
  hours = $11 == 0 ? 999 : $11
  print NR, $1, $2, $4, $5, $6, $7, $10, hours, $12, $13, $15, $16, $18, $19, 1
  if (NR % 500 == 0) {
    print "x" NR, $1, $2, $4, 70, $6, $7, $10, hours, $12, $13, $15, $16, $18, $19, 1  # too old
    print "m" NR, $1, $2, $4, $5, $6, $7, $10, hours, $12, $13, -9, $16, $18, $19, 1   # missing
  }
}' >>pooled.csv

cat >map.toml <<'TOML'
[source]
year = "YEAR"
gender = "SEX"
keep = { AGE = [16, 64] }

[columns]
age          = "AGE"
schooling    = "SCHOOL"
group        = "HHGROUP"
children     = "KIDS"
weeks        = "WEEKS"
weekly_hours = { var = "HOURS", recode = { "999" = 0 }, other = "keep" }
earnings     = "EARN"
hourly_wage  = "WAGE"
education    = { var = "EDUC", missing = [-9] }
region       = "REGION"
married      = "MARRIED"
nonwhite     = "NONWHITE"
experience   = { from = "age", cap = 45 }
TOML

set +e
"$IMPORT" --mapping map.toml --out imported/ pooled.csv >summary.txt 2>warnings.txt
status=$?
set -e
check "the import succeeds" test "$status" -eq 0
check "summary of 1990 women" \
  grep -q "^1990 women: 3024 read, 3000 kept, 24 dropped (AGE outside 16..64: 12, EDUC missing: 12);" summary.txt
check "no warnings on the sample data" test ! -s warnings.txt
for f in orig/*.txt; do
  check "$(basename "$f") imported byte for byte" cmp -s "$f" "imported/$(basename "$f")"
done
command_women=$(grep -- "-gender 2 " summary.txt | sed 's/^ *//')
check "the estimator command fits the tables" \
  test "$command_women" = "mpiexec -n 4 earndecomp -d imported/ -gender 2 -startyear 1991 -endyear 1991 -baseyear 1990 -integrate 1"

# The estimator on the originals and on the imported tables: the same results table (women; the
# men's tables are byte-identical above, so their results are too).
g=2
for data in orig imported; do
  mkdir -p "run_${data}_$g"
  (cd "run_${data}_$g" && OUT=out.txt ERR=err.txt run_group 2 -d "$WORK/$data/" -gender $g \
     -startyear 1990 -endyear 1991 -baseyear 1990 && test "$STATUS" -eq 0) ||
    fail "estimator on $data, gender $g"
done
check "results on imported tables are byte-identical" \
  cmp -s "run_orig_$g/results_noboot_${g}_.txt" "run_imported_$g/results_noboot_${g}_.txt"
check "the results table has both years" test "$(head -1 run_orig_2/results_noboot_2_.txt)" = "$(printf '2\t6')"

# With the survey weight mapped (all 1) the tables gain column 20 and the command -weights 20;
# where the estimator knows that option, its results are again those of the originals.
printf 'weight       = "WT"\n' >>map.toml
"$IMPORT" --mapping map.toml --out weighted pooled.csv >summary_w.txt 2>/dev/null
check "weighted tables have 21 columns" test "$(head -1 weighted/data_1990_males_2020_MR_1.txt)" = "$(printf '3000\t21')"
check "the weighted command" grep -q -- "-gender 1 -startyear 1991 -endyear 1991 -baseyear 1990 -integrate 1 -weights 20$" summary_w.txt
if "$PROGRAM" --help 2>/dev/null | grep -q -- "-weights"; then
  mkdir run_w && (cd run_w && OUT=out.txt ERR=err.txt run_group 2 -d "$WORK/weighted/" -gender 2 \
    -startyear 1990 -endyear 1991 -baseyear 1990 -weights 20)
  check "weights of 1 give the unweighted results" \
    cmp -s run_orig_2/results_noboot_2_.txt run_w/results_noboot_2_.txt
fi

# The survey design: a PSU (clusters of 10 rows), a stratum and 4 replicate weights, written
# to the extract with the replicates' columns out of order and mapped by pattern. The tables gain
# columns 21 to 26 and the estimator runs on them with the options the summary prints.
awk -F, -v OFS=, 'NR == 1 { print $0, "RW3", "PSU", "RW1", "STRAT", "RW4", "RW2"; next }
  { psu = int(NR / 10); print $0, 0.75, psu, 1.25, psu % 2 + 1, 1, 0.5 + (NR % 3) / 2 }' \
  pooled.csv >design.csv
{ cat map.toml; printf '[design]\ncluster = "PSU"\nstratum = "STRAT"\nreplicate_weights = { pattern = "RW*" }\n'; } >design.toml
"$IMPORT" --mapping design.toml --out design design.csv >summary_d.txt 2>/dev/null
check "design tables have 27 columns" test "$(head -1 design/data_1990_males_2020_MR_1.txt)" = "$(printf '3000\t27')"
check "design columns in replicate order" \
  test "$(sed -n 2p design/data_1990_males_2020_MR_1.txt | cut -f21-27)" = "$(printf '1\t0\t1\t1.25\t1.5\t0.75\t1')"
check "the replicate weights command" grep -q -- "-gender 2 -startyear 1991 -endyear 1991 -baseyear 1990 -integrate 1 -weights 20 -repweights 23:4 -repvariance F$" summary_d.txt
check "the cluster bootstrap command" grep -q -- "-gender 2 -startyear 1991 -endyear 1991 -baseyear 1990 -integrate 1 -weights 20 -bootstrap 1 -cluster 21 -strata 22$" summary_d.txt
check "import.json lists the replicate weights" grep -q '"variables": \[' design/import.json
for options in "-repweights 23:4 -repvariance sdr" "-bootstrap 1 -iterations 2 -cluster 21 -strata 22"; do
  name="run_d_${options%% *}"
  # shellcheck disable=SC2086
  mkdir "$name" && (cd "$name" && OUT=out.txt ERR=err.txt run_group 2 -d "$WORK/design/" -gender 2 \
    -startyear 1990 -endyear 1991 -baseyear 1990 -weights 20 $options && test "$STATUS" -eq 0) ||
    fail "estimator on the design tables with $options"
done

# Exit status: a bad command line 2, bad input 1 with a message, and nothing written.
expect_status() {
  local want="$1" what="$2"; shift 2
  set +e
  "$IMPORT" "$@" >out.txt 2>err.txt
  local got=$?
  set -e
  check "$what: status $want" test "$got" -eq "$want"
}
expect_status 2 "no arguments"
expect_status 2 "no --out" --mapping map.toml pooled.csv
expect_status 2 "unknown option" --mapping map.toml --out x --gender 2 pooled.csv
expect_status 0 "--help" --help
expect_status 1 "missing extract" --mapping map.toml --out bad1 missing.csv
check "missing extract message" grep -q "^File not found: missing.csv$" err.txt
head -3 pooled.csv >short.csv
echo "99,1990,1,3" >>short.csv
expect_status 1 "short row" --mapping map.toml --out bad2 short.csv
check "short row message" grep -q "^Error: short.csv: line 4: 4 fields where the header names 16 variables; variable AGE (field 5) has no value$" err.txt
sed 's/"HOURS"/"HRS"/' map.toml >bad.toml
expect_status 1 "unknown variable" --mapping bad.toml --out bad3 pooled.csv
check "unknown variable message" grep -q '^Error: pooled.csv: line 1: no variable named "HRS" (bad.toml, columns.weekly_hours)$' err.txt
printf '[columns]\nage = AGE\n' >syntax.toml
expect_status 1 "mapping syntax" --mapping syntax.toml --out bad4 pooled.csv
check "mapping syntax message names file and line" grep -q "^Error: syntax.toml: line 2: " err.txt
check "nothing written after an error" test ! -e bad1 -a ! -e bad2 -a ! -e bad3 -a ! -e bad4

# A kill at any moment leaves the old complete set or the new one. Two imports give different
# sets (both years, and 1990 alone, without 1991's tables); each is killed at a random point
# while it replaces the other's set, and the folder must then equal one reference as a whole.
{ head -1 pooled.csv; grep '^[^,]*,1990,' pooled.csv; } >pooled_1990.csv
"$IMPORT" --mapping map.toml --out ref_both pooled.csv >/dev/null 2>&1
"$IMPORT" --mapping map.toml --out ref_1990 pooled_1990.csv >/dev/null 2>&1
"$IMPORT" --mapping map.toml --out target pooled.csv >/dev/null 2>&1
same_set() { diff -r -x import.json "$1" "$2" >/dev/null && diff <(grep -v '"file": "pooled' "$1/import.json") <(grep -v '"file": "pooled' "$2/import.json") >/dev/null; }
mixed=0
for run in 1 2 3 4 5 6 7 8 9 10; do
  extract=$([ $((run % 2)) -eq 1 ] && echo pooled_1990.csv || echo pooled.csv)
  "$IMPORT" --mapping map.toml --out target "$extract" >/dev/null 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 45)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! same_set target ref_both && ! same_set target ref_1990; then
    mixed=$((mixed + 1))
    echo "run $run: the set is neither the old nor the new one" >&2
  fi
done
check "every kill left one whole set" test "$mixed" -eq 0
"$IMPORT" --mapping map.toml --out target pooled.csv >/dev/null 2>&1
check "the set after a finished import" same_set target ref_both
check "folders of killed imports are removed" test -z "$(ls -A | grep '^\.target\.earndecomp-import')"
finish
