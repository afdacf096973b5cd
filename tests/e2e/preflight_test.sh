#!/usr/bin/env bash
# Every table of a run is checked before the first year, and the processes of a group agree on
# the settings and on the bytes of every table: a fault anywhere ends the whole group with status
# 1 and a message before any estimate, never a hang.
# ctest processors: 3
source "$(dirname "$0")/lib.sh"

good="$WORK/good/"
mkdir -p "$good"
"$GENERATE" --out "$good" --gender 2 --first-year 1990 --last-year 1995 --rows 1500 --seed 4 >/dev/null
name() { echo "data_$1_females_2020_MR_1.txt"; }
cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"

# copy_with DIR YEAR AWK: DIR holds the good tables, the one of YEAR passed through AWK.
copy_with() {
  mkdir -p "$1"; cp "$good"/* "$1"
  awk -v OFS='\t' "$3" "$good/$(name "$2")" >"$1/$(name "$2")"
}
break_region='NR > 1 {$16 = -9} {print}'

# Five years whose fourth table is bad: the run ends before the first estimate, naming it.
one="$WORK/one_bad/"; copy_with "$one" 1994 "$break_region"
two="$WORK/two_bad/"; copy_with "$two" 1994 "$break_region"
awk -v OFS='\t' 'NR == 5 {$11 = 999} {print}' "$good/$(name 1992)" >"$two/$(name 1992)"
for np in 1 3; do
  run_group "$np" -d "$one" -startyear 1991 -endyear 1995 -baseyear 1990
  check "fourth of five bad (np=$np): status 1" test "$STATUS" -eq 1
  check "fourth of five bad (np=$np): no estimate line" test ! -s "$OUT"
  check "fourth of five bad (np=$np): named once" test "$(grep -c "^Error: $one$(name 1994): line 2" "$ERR")" -eq 1
  check "fourth of five bad (np=$np): no other file named" test "$(grep -c '^Error: ' "$ERR")" -eq 1
  run_group "$np" -d "$two" -startyear 1991 -endyear 1995 -baseyear 1990
  check "two bad (np=$np): status 1" test "$STATUS" -eq 1
  check "two bad (np=$np): no estimate line" test ! -s "$OUT"
  check "two bad (np=$np): the 1992 table is named" grep -q "^Error: $two$(name 1992): line 5" "$ERR"
  check "two bad (np=$np): the 1994 table is named" grep -q "^Error: $two$(name 1994): line 2" "$ERR"
done
check "no results table after a failed pre-flight" test ! -e results_noboot_2_.txt

# A data directory without its trailing "/": the message says so.
run_group 2 -d "${good%/}" -startyear 1991 -endyear 1991 -baseyear 1990
check "no trailing slash: status 1" test "$STATUS" -eq 1
check "no trailing slash: each missing table named once" \
  test "$(grep -c "^File not found: ${good%/}data_199[01]_females" "$ERR")" -eq 2
check "no trailing slash: the message says so" grep -q "does not end in '/'" "$ERR"

# MPMD launches whose processes see different data folders or settings: process 0 alone, then two
# more processes. Each must end the group with status 1 and a message, whichever side differs.
other="$WORK/other/"; copy_with "$other" 1991 'NR == 6 {$13 = $13 + 0.01} {print}'
gap="$WORK/gap/"; mkdir -p "$gap"; cp "$good"/* "$gap"; rm "$gap/$(name 1991)"
mpmd() {
  set +e
  timeout -k 5 120 "$MPIEXEC" --oversubscribe -n 1 "$PROGRAM" -d "$1" $3 : -n 2 "$PROGRAM" -d "$2" $4 \
    >"$OUT" 2>"$ERR"
  STATUS=$?
  set -e
}
years="-startyear 1991 -endyear 1992 -baseyear 1990"
mpmd "$other" "$good" "$years" "$years"
check "MPMD, process 0's table differs: status 1" test "$STATUS" -eq 1
check "MPMD, process 0's table differs: named" grep -q "$(name 1991): its content differs from the table checked" "$ERR"
check "MPMD, process 0's table differs: no estimate line" test ! -s "$OUT"
mpmd "$good" "$other" "$years" "$years"
check "MPMD, the others' table differs: status 1" test "$STATUS" -eq 1
check "MPMD, the others' table differs: named" grep -q "$(name 1991): its content differs from the table checked" "$ERR"
mpmd "$good" "$good" "$years" "$years -gender 1"
check "MPMD, settings differ: status 1" test "$STATUS" -eq 1
check "MPMD, settings differ: said" grep -q "^Error: process 1 and 2 was started with settings that differ" "$ERR"
mpmd "$gap" "$good" "$years" "$years"
check "MPMD, a table only some processes see: status 1" test "$STATUS" -eq 1
check "MPMD, a table only some processes see: named with the process" \
  grep -q "^File not found: $gap$(name 1991) (process 0 of 3 could not open it)" "$ERR"
mpmd "$good" "$good" "$years" "-gender 3"
check "MPMD, a bad command line elsewhere: status 2" test "$STATUS" -eq 2
check "MPMD, a bad command line elsewhere: said" grep -q "^Error: the command line of process 1 and 2 cannot be used" "$ERR"

finish
