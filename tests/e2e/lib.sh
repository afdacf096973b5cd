# Shared helpers of the whole-program tests. Sourced by tests/e2e/*_test.sh, which CTest runs as
#   bash <script> <earndecomp> <build dir> <mpiexec>
set -euo pipefail
PROGRAM="$1"
BUILD_DIR="$2"
MPIEXEC="$3"
GENERATE="$BUILD_DIR/tools/generate/earndecomp-generate"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# Tests run side by side; unbound ranks let the system spread them over all cores.
export OMPI_MCA_hwloc_base_binding_policy=none
# Ranks that wait for a message give up their core instead of busy-polling it: tests start more
# ranks than a small machine has cores. It changes how ranks wait, not what they compute.
export OMPI_MCA_mpi_yield_when_idle=1
# The transports the library picks anyway without a PSM fabric; named, a launch skips 0.2 s of
# probing for those fabrics.
export OMPI_MCA_pml=ob1
# The runs a test may start side by side: the cores it may use (taskset and cgroups included),
# at most four.
parallel_runs() {
  local cores
  cores="$(nproc)"
  echo $((cores < 4 ? cores : 4))
}
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what="$1"; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

# run_group NP ARGS...: runs the program in a group of NP processes with a bounded wait; a hung
# group is killed. Standard output goes to $OUT, standard error to $ERR, the status to $STATUS.
run_group() {
  local np="$1"; shift
  set +e
  timeout -k 5 600 "$MPIEXEC" --oversubscribe -n "$np" "$PROGRAM" "$@" >"$OUT" 2>"$ERR"
  STATUS=$?
  set -e
}

# run_into DIR NP ARGS...: one run (run_group) in the folder DIR of $WORK, made if need be; keeps
# its standard output there as stdout.txt, and fails the test unless it ends with status 0.
run_into() {
  local dir="$1" np="$2"; shift 2
  mkdir -p "$dir" && cd "$dir"
  run_group "$np" "$@"
  cp "$OUT" stdout.txt
  cd "$WORK"
  test "$STATUS" -eq 0 || fail "$dir: status $STATUS: $(cat "$ERR")"
}

# ranks DATA: the program's processes that read the tables in DATA (a folder of the test's own,
# so that tests side by side never touch each other's processes).
ranks() { pgrep -f "^$PROGRAM -d $1" || true; }
# none_left DATA: waits (at most 30 s) until no process of the program reads DATA.
none_left() {
  for _ in $(seq 1 300); do
    [ -z "$(ranks "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}
# replications_on_file [DIR]: the replications in all bootstrap files of DIR (default: here).
replications_on_file() {
  local n=0 r f
  for f in "${1:-.}"/intermediate_file_bootstrap*.txt; do
    [ -f "$f" ] || continue
    r="$(head -1 "$f" | cut -f1)"; n=$((n + ${r:-0}))
  done
  echo "$n"
}

# finish: the test's verdict. With KEEP=DIR the test's folder is first copied to DIR, so that a
# comparison of two builds (bench/same_report.sh) can read what each left.
finish() {
  if [ -n "${KEEP:-}" ]; then rm -rf "$KEEP" && cp -r "$WORK" "$KEEP"; fi
  if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed" >&2; exit 1; fi
  echo "all checks passed"
}
