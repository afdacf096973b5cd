#!/usr/bin/env bash
# The sample-data generator: file names, table format, determinism per seed and year, and the
# properties of the data that the estimator relies on (selection, ranges, variation of every
# regressor, the largest region code among the workers).
# Arguments: <path to earndecomp> <build dir> <mpiexec>.
set -euo pipefail
gen="$2/tools/generate/earndecomp-generate"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for g in 1 2; do
  "$gen" --out "$work/a" --gender "$g" --first-year 1990 --last-year 1991 --rows 400 --seed 7
  "$gen" --out "$work/b" --gender "$g" --first-year 1990 --last-year 1991 --rows 400 --seed 7
  "$gen" --out "$work/c" --gender "$g" --first-year 1991 --last-year 1991 --rows 400 --seed 7
  "$gen" --out "$work/d" --gender "$g" --first-year 1990 --last-year 1991 --rows 400 --seed 8
done

expected="data_1990_females_2020_MR_1.txt data_1990_males_2020_MR_1.txt data_1991_females_2020_MR_1.txt data_1991_males_2020_MR_1.txt"
[[ "$(cd "$work/a" && ls | tr '\n' ' ' | sed 's/ $//')" == "$expected" ]] ||
  fail "file names: $(ls "$work/a" | tr '\n' ' ')"

for f in $expected; do
  cmp -s "$work/a/$f" "$work/b/$f" || fail "$f differs between two runs with the same seed"
  cmp -s "$work/a/$f" "$work/d/$f" && fail "$f is the same for seeds 7 and 8"
done
for f in data_1991_females_2020_MR_1.txt data_1991_males_2020_MR_1.txt; do
  cmp -s "$work/a/$f" "$work/c/$f" || fail "$f depends on the range of years generated"
done
cmp -s "$work/a/data_1990_males_2020_MR_1.txt" "$work/a/data_1991_males_2020_MR_1.txt" &&
  fail "two years gave the same table"

# Checks one table; prints one line per fault. Arguments: file, year, gender, rows.
check_table() {
  awk -v year="$2" -v gender="$3" -v rows="$4" -F'\t' '
    function bad(msg) { print FILENAME ": " msg; faults++ }
    function inside(v, lo, hi) { return v == int(v) && v >= lo && v <= hi }
    NR == 1 {
      if (NF != 2 || $1 != rows || $2 < 20) bad("header \"" $0 "\"")
      C = $2
      next
    }
    {
      if (NF != C + 1 || $(C + 1) != "") bad("line " NR " has " NF " fields")
      for (j = 1; j <= C; j++) if ($j !~ /^-?[0-9]+(\.[0-9]+)?$/) bad("line " NR " value \"" $j "\"")
      # Columns are numbered from 0, awk fields from 1.
      weeks = $10; hours = $11; wage = $13; wage_seen = $17; code = $4; children = $7
      edu = $15; region = $16; married = $18; non_white = $19; x = $20
      if ($1 != year || $2 != gender) bad("line " NR " year/gender " $1 "/" $2)
      if (!inside(weeks, 0, 52) || !inside(hours, 0, 60)) bad("line " NR " weeks/hours " weeks "/" hours)
      works = weeks > 0 && hours > 0
      if (!works && (weeks != 0 || hours != 0)) bad("line " NR " half a job " weeks "/" hours)
      if (works != (wage_seen == 1) || works != (wage > 0) || (!works && wage != 0))
        bad("line " NR " wage " wage " switch " wage_seen " for weeks/hours " weeks "/" hours)
      if (!inside(code, 1, 6) || !inside(children, 0, 3) || !inside(edu, 1, 6) ||
          !inside(region, 1, 5) || !inside(married, 0, 1) || !inside(non_white, 0, 1) ||
          !inside(x, 0, 45)) bad("line " NR " code out of range")
      seen["code" code]++; seen["edu" edu]++; seen["region" region]++
      seen["married" married]++; seen["non_white" non_white]++
      if (children > 0) seen["children*code" code]++
      xs[x]++
      if (works) {
        selected++
        if (region > max_region) max_region = region
        if (weeks * hours / 100 < 1) low_hours++
      }
      n++
    }
    END {
      if (n != rows) bad(n " data lines")
      if (max_region != 5) bad("largest region among the workers is " max_region)
      if (selected == n || selected < n / 2) bad(selected " workers of " n)
      if (low_hours == 0) bad("no worker under 100 hours a year")
      for (k = 1; k <= 6; k++) if (!seen["edu" k]) bad("education code " k " missing")
      for (k = 1; k <= 5; k++) if (!seen["region" k]) bad("region " k " missing")
      for (k = 3; k <= 6; k++) if (!seen["code" k] || !seen["children*code" k])
        bad("column 3 code " k " without variation in column 6")
      for (k = 0; k <= 1; k++) if (!seen["married" k] || !seen["non_white" k]) bad("0/1 regressor constant")
      distinct = 0; for (v in xs) distinct++
      if (distinct < 20) bad("experience takes " distinct " values")
    }' "$1"
}

for f in $expected; do
  y="${f:5:4}"
  g=2; [[ "$f" == *_males_* ]] && g=1
  out="$(check_table "$work/a/$f" "$y" "$g" 400)"
  [[ -z "$out" ]] || fail "$out"
done

# With a single person the generator still has to deliver a worker in the last region.
"$gen" --out "$work/one" --gender 2 --first-year 2000 --last-year 2000 --rows 1
read -r -a row < <(sed -n 2p "$work/one/data_2000_females_2020_MR_1.txt")
[[ "$(head -1 "$work/one/data_2000_females_2020_MR_1.txt")" == $'1\t20' && "${row[9]}" -gt 0 &&
  "${row[10]}" -gt 0 && "${row[15]}" == 5 && "${row[16]}" == 1 ]] ||
  fail "one-row table: ${row[*]}"

"$gen" --help | grep -q '^Usage: earndecomp-generate --out DIR' || fail "--help"

# Bad command lines: a message on standard error and status 2, no files.
ok=(--out "$work/bad" --gender 1 --first-year 1990 --last-year 1991 --rows 10)
bad_cases=(
  "--gender 3"
  "--gender x"
  "--rows 0"
  "--rows 12abc"
  "--first-year 1992"
  "--first-year 999"
  "--last-year 10000"
  "--seed -1"
  "--colour red"
  "--rows"
)
for extra in "${bad_cases[@]}"; do
  # shellcheck disable=SC2086
  set +e
  "$gen" "${ok[@]}" $extra >"$work/stdout" 2>"$work/stderr"
  status=$?
  set -e
  [[ $status -eq 2 && -s "$work/stderr" && ! -e "$work/bad" ]] ||
    fail "'$extra': status $status, stderr '$(cat "$work/stderr")'"
done
for missing in --out --gender --first-year --last-year --rows; do
  args=()
  for ((i = 0; i < ${#ok[@]}; i += 2)); do
    [[ "${ok[i]}" == "$missing" ]] || args+=("${ok[i]}" "${ok[i + 1]}")
  done
  set +e
  "$gen" "${args[@]}" >/dev/null 2>"$work/stderr"
  status=$?
  set -e
  [[ $status -eq 2 ]] && grep -q -- "$missing" "$work/stderr" || fail "without $missing: status $status"
done

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "generator: all checks passed"
