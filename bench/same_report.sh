#!/usr/bin/env bash
# Before/after check of a change that must not change what the report writes: makes a set of runs
# once (women and men, point and bootstrap, -order 2, -detail 1, -integrate 1, -basecentring 1,
# replicate weights of two formulas, a second seed to pool, an unfinished run, hand-made tables
# with nan replications and too few replications, a record with hostile texts), then writes every
# kind of report over them with two builds of the report and compares the output folders,
# standard output, standard error and exit status byte for byte (diff -r).
#   bench/same_report.sh OLD_REPORT NEW_REPORT [WORK_DIR]
# Then the report's whole-program tests (tests/e2e/report_*_test.sh) with either report, comparing
# the folders they keep (E2E= to skip them).
# The estimator and the generator are taken from NEW_REPORT's build tree (PROGRAM=, GENERATOR= to
# choose others). The runs are kept in WORK_DIR/runs and made again only when that folder is
# missing, so that a second comparison over the same WORK_DIR takes seconds.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
old="$(realpath "$1")" new="$(realpath "$2")"
work="$(realpath -m "${3:-$(mktemp -d)}")"
build="$(dirname "$new")/../.."
program="${PROGRAM:-$build/earndecomp}"
generate="${GENERATOR:-$build/tools/generate/earndecomp-generate}"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_hwloc_base_binding_policy=none
# The PDF converter (and pdfTeX, in the tests that compile the LaTeX) stamps each file with its
# time of making unless told another.
export SOURCE_DATE_EPOCH=86400 FORCE_SOURCE_DATE=1
runs="$work/runs"

# table FILE ROW...: a text table with one row of six values per argument ("y r1 r2 r3 r4 r5").
table() {
  local file="$1"; shift
  printf '%d\t6\n' "$#" >"$file"
  for row in "$@"; do printf '%s\t' $row >>"$file"; printf '\n' >>"$file"; done
}

# run NAME ARGS...: one estimator run into runs/NAME, two processes.
run() {
  local name="$1"; shift
  mpiexec --oversubscribe -n 2 "$program" "$@" -outdir "$name" >"$name.stdout" 2>&1 ||
    echo "run $name: status $? (see $runs/$name.stdout)"
}

make_runs() {
  mkdir -p "$runs/data" "$runs/design"
  for g in 1 2; do
    "$generate" --out "$runs/data" --gender $g --first-year 1990 --last-year 1993 --rows 1500 \
      --seed 11 >/dev/null
  done
  # The same tables with a survey weight (column 20, 1 to 3 by row) and four replicate weights
  # (21 to 24) that halve it or add half of it, by row.
  cp "$runs"/data/*females* "$runs/design/"
  for f in "$runs"/design/*.txt; do
    awk 'NR == 1 {print $1 "\t" ($2 + 5); next}
         {sub(/[ \t]+$/, ""); w = 1 + NR % 3; printf "%s\t%d", $0, w
          for (r = 0; r < 4; r++) printf "\t%g", ((NR + r) % 4 < 2 ? w / 2 : w * 1.5); printf "\n"}' \
      "$f" >"$f.new" && mv "$f.new" "$f"
  done
  cd "$runs"
  local range=(-startyear 1991 -endyear 1993 -baseyear 1990)
  run women -d data/ -gender 2 "${range[@]}"
  run men -d data/ -gender 1 "${range[@]}"
  run women-boot -d data/ -gender 2 "${range[@]}" -bootstrap 1 -iter 25
  run women-boot-seed2 -d data/ -gender 2 "${range[@]}" -bootstrap 1 -iter 25 -seed 99
  run men-boot -d data/ -gender 1 "${range[@]}" -bootstrap 1 -iter 25
  run men-short -d data/ -gender 1 "${range[@]}" -bootstrap 1 -iter 5
  run women-order2 -d data/ -gender 2 "${range[@]}" -bootstrap 1 -iter 25 -order 2
  run women-order2-point -d data/ -gender 2 "${range[@]}" -order 2
  run women-detail -d data/ -gender 2 "${range[@]}" -bootstrap 1 -iter 25 -detail 1
  run women-detail-point -d data/ -gender 2 "${range[@]}" -detail 1
  run women-integrate -d design/ -gender 2 "${range[@]}" -weights 20 -integrate 1
  run women-sdr -d design/ -gender 2 "${range[@]}" -weights 20 -repweights 21:4 -repvariance sdr
  run women-fay -d design/ -gender 2 "${range[@]}" -weights 20 -repweights 21:4 -repvariance fay:0.5
  run women-centred -d data/ -gender 2 "${range[@]}" -bootstrap 1 -iter 25 -basecentring 1 -detail 1
  run women-cluster -d design/ -gender 2 "${range[@]}" -weights 20 -bootstrap 1 -iter 20 \
    -cluster 20 -wageweights 0
  # An unfinished run: the record of a bootstrap run that says it is still running.
  cp -r women-boot women-running
  jq '.status = "running"' women-boot/run_2.json >women-running/run_2.json
  # Record texts that would break an output's syntax.
  cp -r women-boot hostile
  jq '.units = "dollars\u0007 of <b>2012</b>\n\nper year" |
      .weighting.survey_weights = "ASEC_WT & *col* `20`" |
      .years[0].flags = ["a <script>x</script> fit | odd"]' women-boot/run_2.json >hostile/run_2.json
  # Hand-made tables: a nan replication, a year without change, a year without bootstrap, too few
  # replications for an interval.
  mkdir -p hand/boot
  table hand/results_noboot_2_.txt "2000 109 107 105 102 100" "2001 100 101 99 100 100" \
    "2002 120 115 110 105 100"
  table hand/boot/intermediate_file_bootstrap2000.txt "2000 108 107 105 103 100" \
    "2000 108 106 104 102 100" "2000 nan 106 104 102 100" "2000 110 107 105 102 100" \
    "2000 112 108 106 101 100"
  table hand/boot/intermediate_file_bootstrap2001.txt "2001 100 101 99 100 100" \
    "2001 100 100 100 100 100"
  table hand/boot/intermediate_file_bootstrap2003.txt "2003 130 120 110 105 100" \
    "2003 131 121 111 104 100" "2003 129 119 109 106 100"
  touch "$runs/done"
}
if [ ! -e "$runs/done" ]; then
  rm -rf "$runs"
  make_runs
fi

# report NAME ARGS...: both reports, each under one path (the name is in the usage text), from the
# folder of the runs, into old/NAME and new/NAME.
failures=0
cases=0
report() {
  local name="$1"; shift
  cases=$((cases + 1))
  for side in old new; do
    local binary="$old"; [ "$side" = new ] && binary="$new"
    ln -sfn "$binary" "$work/earndecomp-report"
    cd "$runs" && rm -rf out && mkdir out
    "$work/earndecomp-report" "$@" >out/stdout.txt 2>out/stderr.txt
    echo "$?" >out/status.txt
    rm -rf "$work/$side/$name" && mkdir -p "$work/$side" && mv out "$work/$side/$name"
  done
  if diff -r "$work/old/$name" "$work/new/$name" >"$work/$name.diff"; then
    rm "$work/$name.diff"
  else
    echo "DIFFERENT: $name (see $work/$name.diff)"
    failures=$((failures + 1))
  fi
}

report women --results women/results_noboot_2_.txt --out-dir out
report men --results men/results_noboot_1_.txt --out-dir out
report women-no-record --results women/results_noboot_2_.txt --record /dev/null --out-dir out
report women-boot --bootstrap-dir women-boot --out-dir out
for kind in percentile basic normal bias-corrected; do
  report "women-boot-$kind" --bootstrap-dir women-boot --interval $kind --out-dir out
done
report women-boot-results --results women/results_noboot_2_.txt --bootstrap-dir women-boot \
  --out-dir out
report women-boot-figures --bootstrap-dir women-boot --distribution-year 1992 \
  --coefficient-year 1991 --out-dir out
report women-pooled --bootstrap-dir women-boot --pool women-boot-seed2 --out-dir out
report men-boot --bootstrap-dir men-boot --out-dir out
report men-short --bootstrap-dir men-short --distribution-year 1991 --out-dir out
report women-order2 --bootstrap-dir women-order2 --out-dir out
report women-order2-point --results women-order2-point/results_noboot_2_.txt --out-dir out
report women-orders --bootstrap-dir women-boot --other-order women-order2 --out-dir out
report women-orders-reverse --bootstrap-dir women-order2 --other-order women-boot --out-dir out
report women-orders-point --results women/results_noboot_2_.txt \
  --other-order women-order2-point --out-dir out
report women-detail --bootstrap-dir women-detail --out-dir out
report women-detail-point --results women-detail-point/results_noboot_2_.txt --out-dir out
report women-integrate --results women-integrate/results_noboot_2_.txt --out-dir out
report women-sdr --bootstrap-dir women-sdr --out-dir out
report women-sdr-figure --bootstrap-dir women-sdr --distribution-year 1993 --out-dir out
report women-fay --bootstrap-dir women-fay --second-bootstrap-dir men-boot --out-dir out
report women-cluster --bootstrap-dir women-cluster --out-dir out
report women-centred --bootstrap-dir women-centred --distribution-year 1992 --out-dir out
report women-running --bootstrap-dir women-running --out-dir out
report women-running-allowed --bootstrap-dir women-running --unfinished --out-dir out
report women-running-both --bootstrap-dir women-running --unfinished --second-bootstrap-dir men-boot \
  --out-dir out
report both-point --results women/results_noboot_2_.txt --second-results men/results_noboot_1_.txt \
  --out-dir out
report both-boot --bootstrap-dir women-boot --second-bootstrap-dir men-boot --out-dir out
report both-short --bootstrap-dir men-short --second-bootstrap-dir women-boot --out-dir out
report both-centred --bootstrap-dir women-centred --second-bootstrap-dir men-boot --out-dir out
report both-integrate --results women-integrate/results_noboot_2_.txt \
  --second-results men/results_noboot_1_.txt --out-dir out
report hostile --bootstrap-dir hostile --distribution-year 1991 --out-dir out
report hand --results hand/results_noboot_2_.txt --bootstrap-dir hand/boot --gender 2 \
  --interval percentile --out-dir out
report hand-base --results hand/results_noboot_2_.txt --bootstrap-dir hand/boot --gender 2 \
  --base-year 2000 --distribution-year 2003 --out-dir out
report hand-boot-only --bootstrap-dir hand/boot --gender 2 --base-year 2000 --out-dir out
report bad-interval --results women/results_noboot_2_.txt --interval wide --out-dir out
report bad-usage --out-dir out

# The report's whole-program tests keep their folders (KEEP=, in lib.sh's finish) when asked: run each with both
# reports (the other programs of NEW_REPORT's build) and compare what they leave.
for script in "$here"/../tests/e2e/report_test.sh "$here"/../tests/e2e/report_*_test.sh; do
  [ -n "${E2E-1}" ] || break
  name="e2e-$(basename "$script" .sh)"
  cases=$((cases + 1))
  for side in old new; do
    binary="$old"; [ "$side" = new ] && binary="$new"
    fake="$work/build-$side"
    rm -rf "$fake" && mkdir -p "$fake/tools/report" "$fake/tools/generate" "$fake/tools/import"
    ln -sfn "$binary" "$fake/tools/report/earndecomp-report"
    ln -sfn "$build/tools/generate/earndecomp-generate" "$fake/tools/generate/earndecomp-generate"
    ln -sfn "$build/tools/import/earndecomp-import" "$fake/tools/import/earndecomp-import"
    rm -rf "$work/$side/$name"
    KEEP="$work/$side/$name" bash "$script" "$program" "$fake" mpiexec >"$work/$side-$name.log" 2>&1
    # Each run of a test has a temporary folder of its own, which absolute paths name.
    grep -rlI -E '/tmp/tmp\.[A-Za-z0-9]+' "$work/$side/$name" 2>/dev/null |
      xargs -r sed -i -E 's#/tmp/tmp\.[A-Za-z0-9]+#WORK#g'
  done
  # The run records are the estimator's or the tests' own (bench/same_output.sh compares the
  # estimator's), the logs pdfTeX's; every other file is the report's, its input or made from it.
  if diff -r -x '*.json' -x '*.log' "$work/old/$name" "$work/new/$name" >"$work/$name.diff"; then
    rm "$work/$name.diff"
  else
    echo "DIFFERENT: $name (see $work/$name.diff)"
    failures=$((failures + 1))
  fi
done

echo "$((cases - failures)) of $cases reports the same ($work)"
[ "$failures" -eq 0 ]
