#!/usr/bin/env bash
# Before/after check of a change that must not change what a run produces: runs the same studies
# with two builds of the program and compares, byte for byte, standard output, standard error
# (the lines the program writes; not the launcher's banner of an aborted run), the results
# tables, the bootstrap files and the run records without their time stamps and program version.
#   bench/same_output.sh OLD_PROGRAM NEW_PROGRAM GENERATOR [WORK_DIR]
# RECORD_JQ, when set, is a jq filter applied to both sides' records after that, e.g. to drop the
# keys a change adds to the record or to name a renamed key as the new program does.
# Studies: 1 to 4 processes in lockstep, process groups (-groupsize 1 and 2), with and without
# bootstrap and survey weights, -basecentring 1, a resumed run, and the error paths (a missing table, a bad
# command line, an output folder that cannot be made).
set -uo pipefail
old="$1" new="$2" generate="$3"
work="${4:-$(mktemp -d)}"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_hwloc_base_binding_policy=none
# Up to four ranks a study, on machines of any size: waiting ranks yield their core.
export OMPI_MCA_mpi_yield_when_idle=1
# Without a PSM fabric, the transports the library picks anyway; named, a launch starts 0.2 s sooner.
export OMPI_MCA_pml="${OMPI_MCA_pml:-ob1}"
mkdir -p "$work/data"
"$generate" --out "$work/data" --gender 2 --first-year 1990 --last-year 1992 --rows 3000 --seed 7 >/dev/null
# A survey weight column (20) of 1, 2 or 3 by row.
for f in "$work"/data/*.txt; do
  awk 'NR == 1 {print $1 "\t" ($2 + 1); next} {sub(/[ \t]+$/, ""); printf "%s\t%d\t\n", $0, 1 + NR % 3}' \
    "$f" >"$f.new" && mv "$f.new" "$f"
done
range=(-d "$work/data/" -startyear 1991 -endyear 1992 -baseyear 1990)

# run_case NAME NP ARGS...: the study with both programs, each in a folder of its own.
failures=0
cases=0
run_case() {
  local name="$1" np="$2"; shift 2
  cases=$((cases + 1))
  for side in old new; do
    # Both programs run under one path, since the program's name is in its messages and record.
    local program="$work/earndecomp"
    ln -sfn "$old" "$program"; [ "$side" = new ] && ln -sfn "$new" "$program"
    local dir="$work/$side/$name"
    rm -rf "$dir" && mkdir -p "$dir" && cd "$dir"
    [ -n "${PREPARE:-}" ] && eval "$PREPARE"
    timeout -k 10 600 mpiexec --oversubscribe -n "$np" "$program" "$@" >stdout.txt 2>stderr.raw
    echo "$?" >status.txt
    # The launcher's report of an aborted run names process ids; the program's own lines stay.
    grep -v -e '^  Process name:' -e '^--------' -e 'MPI_ABORT' -e '^MPI_ABORT\|^with errorcode\|^NOTE: invoking\|^You may or may not\|^exactly when\|^\[.*\]' \
      stderr.raw | sed '/^$/d' | sort >stderr.txt
    rm stderr.raw
    find . -name 'run_*.json' -type f | while read -r record; do
      jq "del(.started, .finished, .resume.resumed_at, .program.version) | ${RECORD_JQ:-.}" "$record" >"$record.cmp" && rm "$record"
    done
    cd "$work"
  done
  if diff -r "$work/old/$name" "$work/new/$name" >"$work/$name.diff"; then
    echo "same: $name"
    rm "$work/$name.diff"
  else
    echo "DIFFERENT: $name (see $work/$name.diff)"
    failures=$((failures + 1))
  fi
}

for np in 1 2 3 4; do
  run_case "np$np-noboot" "$np" "${range[@]}"
  run_case "np$np-noboot-weights" "$np" "${range[@]}" -weights 20
  run_case "np$np-boot" "$np" "${range[@]}" -bootstrap 1 -iter 3
  run_case "np$np-boot-weights" "$np" "${range[@]}" -bootstrap 1 -iter 3 -weights 20 -outdir out
done
for np in 2 3 4; do
  run_case "np$np-groups1-noboot" "$np" "${range[@]}" -groupsize 1
  run_case "np$np-groups1-boot" "$np" "${range[@]}" -groupsize 1 -bootstrap 1 -iter 4
  run_case "np$np-groups1-boot-weights" "$np" "${range[@]}" -groupsize 1 -bootstrap 1 -iter 4 -weights 20
done
run_case "np4-groups2-boot" 4 "${range[@]}" -groupsize 2 -bootstrap 1 -iter 4 -outdir out
run_case "np4-groups2-noboot-weights" 4 "${range[@]}" -groupsize 2 -weights 20
run_case "np2-basecentring" 2 "${range[@]}" -basecentring 1
run_case "np2-groups1-basecentring-boot" 2 "${range[@]}" -groupsize 1 -bootstrap 1 -iter 3 -basecentring 1
# A resumed run: the first run's files, one bootstrap row cut from the second year.
PREPARE="mpiexec --oversubscribe -n 2 \"\$program\" ${range[*]} -groupsize 1 -bootstrap 1 -iter 4 >/dev/null 2>&1; head -n 2 intermediate_file_bootstrap1992.txt >cut && mv cut intermediate_file_bootstrap1992.txt" \
  run_case "np2-resume" 2 "${range[@]}" -groupsize 1 -bootstrap 1 -iter 4 -resume 1
# Error paths.
run_case "missing-table" 2 -d "$work/data/" -startyear 1991 -endyear 1994 -baseyear 1990
run_case "missing-table-groups" 2 -d "$work/data/" -startyear 1991 -endyear 1994 -baseyear 1990 -groupsize 1
run_case "bad-option" 2 "${range[@]}" -gender 3
run_case "unknown-option" 2 "${range[@]}" -colour 3
run_case "bad-extension-value" 2 "${range[@]}" -seed x
run_case "settings-fault" 3 "${range[@]}" -groupsize 2
run_case "missing-value" 1 "${range[@]}" -bootstrap
PREPARE="touch blocked" run_case "outdir-unwritable" 2 "${range[@]}" -outdir blocked
PREPARE="touch blocked" run_case "outdir-unwritable-groups" 2 "${range[@]}" -outdir blocked -groupsize 1
PREPARE="mkdir run_2.json" run_case "record-unwritable" 2 "${range[@]}"
PREPARE="mkdir results_noboot_2_.txt" run_case "results-unwritable-groups" 2 "${range[@]}" -groupsize 1
PREPARE="touch run_2.json" run_case "resume-no-record" 2 "${range[@]}" -bootstrap 1 -iter 2 -resume 1
echo "$cases studies, $failures different"
[ "$failures" -eq 0 ]
