#!/usr/bin/env bash
# The detailed decomposition (-detail 1) and the reverse order of the chain (-order 2) end to end:
# the covariate groups of every replication, the point estimate included, add up to the
# wage-structure and composition components of its row (forward and reverse), with and without
# bootstrap, survey weights and process groups; the detail files of process groups are those of
# one group, and a killed run resumed with -resume 1 ends with the same detail files; -order 1
# and -detail 0 change no byte; the report reads the detail files and both orders.
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 1500 --seed 3 >/dev/null
# A survey weight of 1, 2 or 3 by row in column 20.
for f in "$data"/*.txt; do
  awk 'NR == 1 {print $1 "\t" ($2 + 1); next} {sub(/[ \t]+$/, ""); printf "%s\t%d\t\n", $0, 1 + NR % 3}' \
    "$f" >"$f.new"
  mv "$f.new" "$f"
done
cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
range=(-d "$data" -startyear 1990 -endyear 1992 -baseyear 1990)


# adds_up DIR ORDER: every row of every detail file sums, group by group, to the components of its
# replication's levels (the results table for replication 0, the bootstrap file's row for the
# others) within 1e-10 of the component (1e-10 of the levels where the component is zero).
adds_up() {
  local dir="$1" order="$2" f year boot n=0
  for f in "$dir"/detail_2_*.txt; do
    year="${f: -8:4}"; boot="$dir/intermediate_file_bootstrap$year.txt"
    [ -f "$boot" ] || boot=/dev/null
    awk -v order="$order" -v year="$year" '
      function abs(x) { return x < 0 ? -x : x }
      function bad(got, want, scale) { return abs(got - want) > 1e-10 * (want != 0 ? abs(want) : scale) }
      FNR == 1 { next }
      FILENAME == ARGV[1] && $1 == year { for (k = 1; k <= 5; k++) L[0, k] = $(k + 1); next }
      FILENAME == ARGV[2] { rep++; for (k = 1; k <= 5; k++) L[rep, k] = $(k + 1); next }
      FILENAME == ARGV[3] {
        r = $2; g = (NF - 2) / 2; ws = 0; co = 0
        for (k = 1; k <= g; k++) { ws += $(2 + k); co += $(2 + g + k) }
        if (order == 1) { w = L[r, 3] - L[r, 4]; c = L[r, 4] - L[r, 5] }
        else { w = L[r, 2] - L[r, 3]; c = L[r, 1] - L[r, 2] }
        if (!((r, 1) in L) || bad(ws, w, L[r, 1]) || bad(co, c, L[r, 1])) {
          printf "%s replication %d: groups %.15g %.15g, components %.15g %.15g\n", FILENAME, r, ws, co, w, c
          failed = 1
        }
        rows++
      }
      END { if (failed || rows == 0) exit 1 }' "$dir/results_noboot_2_.txt" "$boot" "$f" || return 1
    n=$((n + 1))
  done
  [ "$n" -eq 3 ]
}

run_into plain 1 "${range[@]}"
run_into plain-flags 1 "${range[@]}" -order 1 -detail 0
check "-order 1 -detail 0: the same bytes as no option" diff -r -x 'run_*.json' plain plain-flags
check "-order 1 -detail 0: the run record names no order or detail" \
  bash -c '! grep -q "\"order\"\|\"detail\"" plain-flags/run_2.json'

for order in 1 2; do
  run_into noboot-o$order 1 "${range[@]}" -detail 1 -order $order
  check "order $order without bootstrap: groups add up to the components" adds_up noboot-o$order $order
  run_into boot-o$order 2 "${range[@]}" -detail 1 -order $order -bootstrap 1 -iter 3 -weights 20
  check "order $order, bootstrap, survey weights, 2 processes: groups add up" adds_up boot-o$order $order
  run_into groups-o$order 4 "${range[@]}" -detail 1 -order $order -bootstrap 1 -iter 3 -weights 20 \
    -groupsize 2
  check "order $order: 2 groups of 2 write the detail files of one group of 2" \
    diff -r -x 'run_*.json' boot-o$order groups-o$order
done
check "-detail 1 keeps the levels, the bootstrap files and standard output" \
  diff -r -x 'run_*.json' -x 'detail_*' plain noboot-o1
check "-order 2 gives other levels" bash -c '! cmp -s plain/results_noboot_2_.txt noboot-o2/results_noboot_2_.txt'
check "-order 2 keeps the year's fitted value r1 and the base year's r5" \
  bash -c 'diff <(cut -f1,2,6 plain/results_noboot_2_.txt) <(cut -f1,2,6 noboot-o2/results_noboot_2_.txt)'
check "the run record names the groups and their design-row entries" \
  bash -c '[ "$(jq -r ".detail.groups[8].name, .detail.groups[7].entries[0], .settings.order" boot-o2/run_2.json | tr "\n" " ")" = "selection 36 2 " ]'

# With -integrate 1 the groups split the integrated components, the expected categories in the
# place of the drawn ones, in both orders; the reverse chain's L1 and L5 are the forward r1 and r5.
for order in 1 2; do
  run_into int-o$order 2 "${range[@]}" -detail 1 -order $order -integrate 1 -bootstrap 1 -iter 2
  check "-integrate 1, order $order: groups add up to the integrated components" \
    adds_up int-o$order $order
done
check "-integrate 1 -order 2 keeps the integrated r1 and r5" \
  bash -c 'diff <(cut -f1,2,6 int-o1/results_noboot_2_.txt) <(cut -f1,2,6 int-o2/results_noboot_2_.txt)'
check "-integrate 1 -detail 1: other levels than the drawn ones" \
  bash -c '! cmp -s int-o1/results_noboot_2_.txt boot-o1/results_noboot_2_.txt'
run_into int-groups 2 "${range[@]}" -detail 1 -order 2 -integrate 1 -bootstrap 1 -iter 2 -groupsize 1
check "-integrate 1 -order 2 in groups of one: groups add up" adds_up int-groups 2

# Killed once in the middle and resumed: the detail files of the uninterrupted run.
mkdir killed && cd killed
study=("${range[@]}" -detail 1 -bootstrap 1 -iter 12 -groupsize 1)
timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 2 "$PROGRAM" "${study[@]}" >/dev/null 2>"$WORK/err-killed.txt" &
launcher=$!
for _ in $(seq 1 3000); do
  [ -f intermediate_file_bootstrap1991.txt ] && break
  kill -0 "$launcher" 2>/dev/null || break
  sleep 0.02
done
kill -9 $(pgrep -P "$launcher") 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
sleep 1
check "the killed run stopped before its end" test "$(jq -r .status run_2.json)" = running
run_group 2 "${study[@]}" -resume 1
check "the resumed run ends with status 0" test "$STATUS" -eq 0
cd "$WORK"
run_into whole 2 "${study[@]}"
for y in 1990 1991 1992; do
  check "resumed: detail file of $y as the uninterrupted run's" \
    cmp killed/detail_2_$y.txt whole/detail_2_$y.txt
done

REPORT="$BUILD_DIR/tools/report/earndecomp-report"
check "the report reads the detail files and the other order" bash -c \
  '"$0" --bootstrap-dir boot-o1 --gender 2 --other-order boot-o2 --out-dir report >/dev/null' "$REPORT"
set +e
"$REPORT" --bootstrap-dir boot-o1 --gender 2 --other-order noboot-o2 --out-dir refused >/dev/null 2>refused.txt
s=$?
set -e
check "the other order's run of other survey weights and group size is refused" bash -c 'test "$0" -eq 1 &&
  grep -qF "differ in more than the order of the chain (survey weights column 20 and none; group size 2 and 1)" refused.txt' "$s"
check "the report writes a detailed table per year" grep -q '^## 1991' report/detailed_women.md
check "the report writes the chart of the largest groups" test -s report/detail-composition_women.svg
# As every chart: a caption, and through rsvg-convert a PDF and its LaTeX figure.
for f in detail-wage-structure_women.caption.txt detail-composition_women.caption.txt; do
  check "the report writes $f" test -s "report/$f"
done
if command -v rsvg-convert >/dev/null; then
  check "the detail chart is also a PDF" test "$(head -c 5 report/detail-composition_women.pdf)" = "%PDF-"
  check "the detail chart's figure includes its PDF" \
    grep -qF 'includegraphics[width=\linewidth,height=0.6\textheight,keepaspectratio]{detail-wage-structure_women.pdf}' report/detail-wage-structure_women.figure.tex
fi
check "the report gives both orders and their average" grep -q '| Year | Forward | Reverse | Average |' report/orders_women.md
"$REPORT" --bootstrap-dir boot-o2 --gender 2 --out-dir report2 >/dev/null
check "a reverse run's report takes composition as L1 - L2" grep -q 'Composition (L1 - L2)' report2/components_women.svg
finish
