#!/usr/bin/env bash
# The main job on bundled sample data: sets up, builds, generates survey tables for men and
# women, 1976 to 2019, into example/data/, runs the estimator for both genders in a group of
# two processes (results in example/), and writes the decomposition report (example/report/).
#   ROWS=<rows per table> NP=<processes> scripts/run-example.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rows="${ROWS:-5000}"
np="${NP:-2}"

"$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target earndecomp earndecomp-generate earndecomp-report
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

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

if [ -x "$build/tools/report/earndecomp-report" ]; then
  for gender in 1 2; do
    "$build/tools/report/earndecomp-report" --results "results_noboot_${gender}_.txt" \
      --out-dir "$out/report/gender$gender"
  done
  echo "Report: $out/report/"
fi
