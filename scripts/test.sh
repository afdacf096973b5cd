#!/usr/bin/env bash
# Sets up, checks the formatting of every C++ file, builds and runs every test with CTest; then the
# same suite built with AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded fuzzing run
# of the table reader.
#   scripts/test.sh            everything (what CI runs)
#   scripts/test.sh --quick    the plain build and its tests only
# Process-group tests run under mpiexec; as root Open MPI needs the two "allow run as root"
# switches, which are set here. JOBS caps the parallel build and test jobs (default: the core
# count, at most 8).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quick=no
[ "${1:-}" = "--quick" ] && quick=yes

"$root/scripts/setup.sh"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
jobs="${JOBS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}"
export JOBS="$jobs"

passed=0
failed=0
# run_suite DIR: runs CTest in DIR and adds its counts to the totals.
run_suite() {
  local log status=0
  log="$(mktemp)"
  (cd "$1" && ctest --output-on-failure -j "$jobs") 2>&1 | tee "$log" || status=1
  local total bad
  total="$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)"
  bad="$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)"
  rm -f "$log"
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
  return "$status"
}
summary() { echo "tests: $passed passed, $failed failed"; }
trap summary EXIT

echo "== formatting (clang-format with the committed .clang-format)"
mapfile -d '' cxx_files < <(cd "$root" && find src tools tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
(cd "$root" && clang-format --dry-run -Werror "${cxx_files[@]}")
echo "${#cxx_files[@]} files formatted"

echo "== build and test"
build="${BUILD_DIR:-$root/build}"
BUILD_DIR="$build" "$root/scripts/build.sh"
run_suite "$build"

if [ "$quick" = yes ]; then exit 0; fi

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
asan="$root/build-sanitize"
BUILD_DIR="$asan" "$root/scripts/build.sh" -DEARNDECOMP_SANITIZE=ON
run_suite "$asan"

echo "== fuzz the table reader (60 s)"
"$root/tools/fuzz/run-fuzz.sh" 60 table
echo "== fuzz the importer's stat-file reader (45 s)"
"$root/tools/fuzz/run-fuzz.sh" 45 stat
