#!/usr/bin/env bash
# The main job on bundled sample data: sets up, builds, generates survey tables for men and
# women, 1976 to 2019, into example/data/, runs the estimator for both genders in a group of
# two processes (results in example/), and writes the decomposition report (example/report/).
# Then a small bootstrap run for women (1977-1980 against 1976, 20 replications a year; kept
# short on purpose, far too few replications for a paper) into example/bootstrap/, and its
# report with standard errors (example/report/bootstrap-women/). Last the gender gap (-gap 1):
# women against men of the same year, 2016-2019, with the same small bootstrap, into
# example/gap/, and its report with the change of the gap from 2016 to 2019
# (example/report/gap-women/).
#   ROWS=<rows per table> NP=<processes> BOOT_ITER=<replications> scripts/run-example.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rows="${ROWS:-5000}"
np="${NP:-2}"
boot_iter="${BOOT_ITER:-20}"

"$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target earndecomp earndecomp-generate earndecomp-report
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# More processes than cores (NP above the core count): the waiting ones yield their core instead
# of busy-polling it, which changes no result.
if [ "$np" -gt "$(nproc)" ]; then export OMPI_MCA_mpi_yield_when_idle=1; fi

out="$root/example"
mkdir -p "$out/data"
for gender in 1 2; do
  "$build/tools/generate/earndecomp-generate" --out "$out/data" --gender "$gender" \
    --first-year 1976 --last-year 2019 --rows "$rows" --seed 2020
done

cd "$out"
for gender in 1 2; do
  echo "== gender $gender (1 = men, 2 = women): year, r1, r2, r3, r4, r5"
  mpiexec --oversubscribe -n "$np" "$build/earndecomp" -d "$out/data/" -gender "$gender"
done

# The bootstrap run prints a line per replication; they are kept in its folder.
echo "== bootstrap, women, 1977-1980, $boot_iter replications a year: lines in $out/bootstrap/stdout.txt"
mkdir -p "$out/bootstrap"
mpiexec --oversubscribe -n "$np" "$build/earndecomp" -d "$out/data/" -gender 2 \
  -startyear 1977 -endyear 1980 -baseyear 1976 -bootstrap 1 -iterations "$boot_iter" \
  -outdir "$out/bootstrap" >"$out/bootstrap/stdout.txt"

report="$build/tools/report/earndecomp-report"
for gender in 1 2; do
  "$report" --results "results_noboot_${gender}_.txt" --out-dir "$out/report/gender$gender"
done
"$report" --results "$out/bootstrap/results_noboot_2_.txt" --bootstrap-dir "$out/bootstrap" \
  --gender 2 --out-dir "$out/report/bootstrap-women"
echo "== decomposition with bootstrap standard errors (women, $boot_iter replications a year)"
cat "$out/report/bootstrap-women/decomposition_women.md"

# The gender gap: each year's women against the same year's men.
echo "== gender gap, women minus men, 2016-2019, $boot_iter replications a year: lines in $out/gap/stdout.txt"
mkdir -p "$out/gap"
mpiexec --oversubscribe -n "$np" "$build/earndecomp" -d "$out/data/" -gender 2 -gap 1 \
  -startyear 2016 -endyear 2019 -bootstrap 1 -iterations "$boot_iter" -outdir "$out/gap" \
  >"$out/gap/stdout.txt"
"$report" --bootstrap-dir "$out/gap" --gap-change 2016 2019 --out-dir "$out/report/gap-women"
echo "== decomposition of the gender gap (women minus men, $boot_iter replications a year)"
cat "$out/report/gap-women/decomposition_women.md"
echo "Report: $out/report/"
