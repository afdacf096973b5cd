#!/usr/bin/env bash
# The survey design's checks as a user meets them: a design that has no variance is refused
# (the same column as cluster and stratum on the command line; a table of one cluster, or whose
# every stratum holds one cluster, in the pre-flight, naming the table and the codes), and strata
# of a single cluster are named in a warning and collapsed with a neighbour.
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
# The generator's clusters of 5 rows in 3 strata (columns 20 and 21); clusters 1 and 2 moved to
# strata of their own (10 and 11), a constant column 22, a copy of the cluster code in 23 and a
# column of zeros in 24.
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1991 --rows 600 --seed 5 \
  --cluster-size 5 --strata 3 >/dev/null
for f in "$data"/*.txt; do
  awk 'NR == 1 {print $1 "\t" ($2 + 3); next}
       {sub(/[ \t]+$/, ""); n = split($0, a, "\t"); if (a[21] == 1) a[22] = 10; if (a[21] == 2) a[22] = 11
        s = a[1]; for (i = 2; i <= n; i++) s = s "\t" a[i]; print s "\t7\t" a[21] "\t0"}' "$f" >"$f.new"
  mv "$f.new" "$f"
done
base_file="${data}data_1990_females_2020_MR_1.txt"
cd "$WORK"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
range=(-d "$data" -startyear 1991 -endyear 1991 -baseyear 1990 -bootstrap 1 -iter 2)

# options | status | what standard error says
cases=(
  "-cluster 20 -strata 20|2|-cluster 20 and -strata 20 name the same column: every stratum would hold a single cluster"
  "-cluster 22|1|Error: $base_file: the table holds a single cluster (-cluster 22): the bootstrap draws of a design vary only between the clusters of a stratum, so its variance cannot be estimated from this design"
  "-cluster 20 -strata 23|1|Error: $base_file: each of its 120 strata (-strata 23, codes 1, 2, 3, 4, 5 and 115 more) holds a single cluster (-cluster 20)"
  "-cluster 20 -strata 21|0|Warning: $base_file: 2 of its 5 strata (-strata 21, codes 10, 11) hold a single cluster (-cluster 20); each is collapsed with its neighbour in the order of the stratum codes"
  "-strata 22|0|"
  "-weights 22 -repweights 23:2 -repvariance sdr|1|Error: $base_file: replicate weight 2 (column 24, -repweights 23:2) is 0 in every selected row (column 9 > 0 and column 10 > 0): its replication would weigh no working row and give no estimate"
)
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r options status message <<<"$case"
  n=$((n + 1)); mkdir "case$n"; cd "case$n"
  # shellcheck disable=SC2086
  run_group 1 "${range[@]}" $options
  cd "$WORK"
  check "$options: status $status" test "$STATUS" -eq "$status"
  if [ -n "$message" ]; then
    check "$options: the message" grep -qF -- "$message" "$ERR"
  else
    check "$options: no word of the design" sh -c "! grep -q 'strata\|cluster' '$ERR'"
  fi
done
# The refused designs wrote nothing.
check "a refused design writes no bootstrap file" \
  sh -c "! ls case2/intermediate_file_bootstrap* case3/intermediate_file_bootstrap* 2>/dev/null"

# The lone strata 10 and 11 are collapsed into one group of two clusters: the draws are those of
# the design with the two strata merged by hand (column 24: 10 for both).
for f in "$data"/*.txt; do
  awk 'NR == 1 {print $1 "\t" ($2 + 1); next} {sub(/[ \t]+$/, ""); s = ($22 == 11) ? 10 : $22; print $0 "\t" s}' "$f" >"$f.new"
  mv "$f.new" "$f"
done
run_into collapsed 1 "${range[@]}" -cluster 20 -strata 21
run_into merged 1 "${range[@]}" -cluster 20 -strata 25
check "strata 10 and 11 collapsed: the draws of the design with them merged by hand" \
  cmp -s collapsed/intermediate_file_bootstrap1991.txt merged/intermediate_file_bootstrap1991.txt
finish
