#!/usr/bin/env bash
# Values at the edge of the double range and outputs that fail: a finite hourly wage of 1e307
# gives estimates that are not finite, which the run record flags and standard error names;
# survey weights all equal to 1e306 (their sum overflows) give the unweighted results; a few rows
# carrying most of the weight are warned about; standard output on a full device ends the run
# with status 1 and a message; a run record that is a FIFO is refused at once; -iterations
# 2147483647 in process groups starts work at once, in little memory.
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1991 --rows 1200 --seed 5 >/dev/null
# Two weight columns after the model's 20: 1e306 everywhere (20; their sum overflows), and 1
# everywhere but 1000 on one row (21).
for f in "$data"/*.txt; do
  awk 'NR == 1 {print $1 "\t" ($2 + 2); next}
       {sub(/[ \t]+$/, ""); printf "%s\t1e+306\t%d\t\n", $0, (NR == 2 ? 1000 : 1)}' "$f" >"$f.new"
  mv "$f.new" "$f"
done
year_file="${data}data_1991_females_2020_MR_1.txt"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
range=(-d "$data" -startyear 1991 -endyear 1991 -baseyear 1990)
cd "$WORK"

# Equal weights of any size are the unweighted sample.
mkdir none big
cd "$WORK/none" && run_group 2 "${range[@]}" && cp "$OUT" stdout.txt
cd "$WORK/big" && run_group 2 "${range[@]}" -weights 20 && cp "$OUT" stdout.txt
cd "$WORK"
check "weights all 1e306: status 0" test "$STATUS" -eq 0
check "weights all 1e306: the results are the unweighted ones" \
  diff -r -x 'run_*.json' none big
check "weights all 1e306: the same flags as without weights" \
  test "$(jq -c '.years[0].flags' big/run_2.json)" = "$(jq -c '.years[0].flags' none/run_2.json)"

# A data folder whose name is not UTF-8 (a Latin-1 byte): the run is the same, and the record,
# which must be JSON text, names the folder with U+FFFD in place of the byte; -resume 1 reads it
# back and finds the same run.
latin="$WORK/daten"$'\xff'"/"
cp -r "$data" "$latin"
mkdir latin && cd latin
run_group 2 -d "$latin" -startyear 1991 -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 2 -groupsize 1
check "a data folder that is not UTF-8: status 0" test "$STATUS" -eq 0
replacement=$'\xef\xbf\xbd'
check "a data folder that is not UTF-8: the record is JSON naming it with U+FFFD" \
  test "$(jq -r '.settings.data_directory' run_2.json)" = "$WORK/daten$replacement/"
run_group 2 -d "$latin" -startyear 1991 -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 2 -groupsize 1 -resume 1
check "a data folder that is not UTF-8: -resume 1 finds the same run" test "$STATUS" -eq 0
cd "$WORK"

# One row with 1000 times the weight of the others.
mkdir heavy && cd heavy
run_group 2 "${range[@]}" -weights 21
check "one heavy row: status 0" test "$STATUS" -eq 0
check "one heavy row: a warning names the table and the effective sample size" \
  grep -q "^Warning: ${year_file}: survey weights (column 21): a few rows carry most of the weight: the effective sample size (sum w)^2 / sum w^2 is [0-9.]* of 1200 rows, and the largest weight, on line 2, is" "$ERR"
cd "$WORK"

# A wage of 1e307 on a working row with the wage switch on.
cp "$year_file" "$WORK/year.bak"
awk -F'\t' -v OFS='\t' 'NR > 1 && !done && $10 > 0 && $11 > 0 && $17 > 0 {$13 = "1e+307"; done = 1} {print}' \
  "$WORK/year.bak" >"$year_file"
for mode in lockstep groups; do
  extra=(); [ "$mode" = groups ] && extra=(-groupsize 1)
  mkdir "wage-$mode" && cd "wage-$mode"
  run_group 2 "${range[@]}" -bootstrap 1 -iter 2 "${extra[@]}"
  check "wage 1e307 ($mode): status 0" test "$STATUS" -eq 0
  check "wage 1e307 ($mode): the year is flagged in the record" \
    test "$(jq '.years[0].flagged' run_2.json)" = true
  check "wage 1e307 ($mode): the flag names the estimates" \
    jq -e '.years[0].flags | index("point estimate not finite (r1 = nan, r2 = nan, r3 = nan)")' run_2.json
  check "wage 1e307 ($mode): standard error says so" \
    grep -q "^Warning: year 1991: point estimate not finite (r1 = nan, r2 = nan, r3 = nan)" "$ERR"
  check "wage 1e307 ($mode): the bootstrap replications are counted" \
    test "$(jq '.years[0].bootstrap.nonfinite_replications' run_2.json)" -eq 2
  check "wage 1e307 ($mode): and flagged" \
    grep -q "^Warning: year 1991: bootstrap: 2 of 2 replications with an estimate that is not finite" "$ERR"
  cd "$WORK"
done
cp "$WORK/year.bak" "$year_file"

# Standard output on a full device.
for mode in lockstep groups; do
  extra=(); [ "$mode" = groups ] && extra=(-groupsize 1)
  mkdir "full-$mode" && cd "full-$mode"
  set +e
  # Started alone: under mpiexec the launcher, not the program, writes the ranks' standard output.
  timeout -k 5 300 "$PROGRAM" "${range[@]}" "${extra[@]}" >/dev/full 2>"$ERR"
  STATUS=$?
  set -e
  check "stdout full ($mode): status 1" test "$STATUS" -eq 1
  check "stdout full ($mode): the message says so" \
    grep -q "^Error: standard output: cannot be written" "$ERR"
  check "stdout full ($mode): the year's results are saved" test -s results_noboot_2_.txt
  cd "$WORK"
done

# A run record that is a FIFO: refused at once, not waited on.
mkdir fifo && cd fifo && mkfifo run_2.json
run_group 1 "${range[@]}" -bootstrap 1 -iter 2 -resume 1
check "record a FIFO: refused" test "$STATUS" -eq 1
check "record a FIFO: the message names it" grep -q "run_2.json: is a FIFO, not a regular file" "$ERR"
cd "$WORK"

# The largest -iterations: work starts at once and each process stays small.
mkdir huge && cd huge
timeout -k 5 120 "$MPIEXEC" --oversubscribe -n 2 "$PROGRAM" "${range[@]}" -bootstrap 1 \
  -iter 2147483647 -groupsize 1 >"$OUT" 2>"$ERR" &
launcher=$!
started=no
for _ in $(seq 1 600); do
  if [ "$(wc -l <"$OUT")" -ge 2 ]; then started=yes; break; fi
  kill -0 "$launcher" 2>/dev/null || break
  sleep 0.1
done
check "-iterations 2147483647: replication lines are printed" test "$started" = yes
peak_kib=0
for pid in $(pgrep -f "^$PROGRAM -d $data" || true); do
  kib="$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
  [ "${kib:-0}" -gt "$peak_kib" ] && peak_kib="$kib"
done
check "-iterations 2147483647: no process holds more than 512 MiB (peak ${peak_kib} KiB)" \
  test "$peak_kib" -lt 524288
kill -9 $(pgrep -P "$launcher") 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
for _ in $(seq 1 100); do pgrep -f "^$PROGRAM -d $data" >/dev/null || break; sleep 0.1; done
check "-iterations 2147483647: no bad_alloc" bash -c "! grep -q bad_alloc '$ERR'"
cd "$WORK"

finish
