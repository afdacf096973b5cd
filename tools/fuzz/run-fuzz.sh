#!/usr/bin/env bash
# Builds a fuzz target (CMake, -DEARNDECOMP_FUZZ=ON with clang++: libFuzzer, AddressSanitizer and
# UBSan) and runs it for a bounded time: the table reader from the seed files in tools/fuzz/seeds/,
# or the importer's stat-file reader from .dta, .sav, .zsav and .sas7bdat seeds written by
# ReadStat.
#
# Usage: tools/fuzz/run-fuzz.sh [seconds] [table|stat]   (default 60 table)
# Environment: CXX (default clang++), FUZZ_BUILD_DIR (default <repo>/build-fuzz).
# Exits 0 when the run ends without a finding, non-zero on a crash or sanitizer report (the input
# that caused it is left in FUZZ_BUILD_DIR/artifacts/).
set -euo pipefail

seconds="${1:-60}"
which="${2:-table}"
if [ "$which" != table ] && [ "$which" != stat ]; then
  echo "run-fuzz.sh: the target is table or stat, got '$which'" >&2
  exit 2
fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "run-fuzz.sh: the time limit must be a whole number of seconds above 0, got '$seconds'" >&2
  exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
cxx="${CXX:-clang++}"
build="${FUZZ_BUILD_DIR:-$repo/build-fuzz}"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "run-fuzz.sh: $cxx not found" >&2
  exit 2
fi

# libFuzzer's runtime ships separately from the compiler on Debian (libclang-rt-<major>-dev).
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  > "$probe_dir/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$probe_dir/probe.cpp" -o "$probe_dir/probe" 2>/dev/null; then
  major="$("$cxx" -dumpversion | cut -d. -f1)"
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "run-fuzz.sh: installing libFuzzer (libclang-rt-$major-dev)" >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "libclang-rt-$major-dev"
  else
    echo "run-fuzz.sh: libFuzzer is missing; install libclang-rt-$major-dev" >&2
    exit 2
  fi
fi

corpus="$build/corpus-$which"
mkdir -p "$corpus" "$build/artifacts"
cmake -S "$repo" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
  -DEARNDECOMP_FUZZ=ON -DEARNDECOMP_TESTS=OFF >/dev/null
if [ "$which" = table ]; then
  cmake --build "$build" --target earndecomp-fuzz-table-reader -j 4 >/dev/null
  target="$build/tools/fuzz/earndecomp-fuzz-table-reader"
  # The corpus grows in the build folder; the committed seeds stay as they are.
  cp -n "$here"/seeds/* "$corpus/"
  max_len=4096
else
  cmake --build "$build" --target earndecomp-fuzz-stat-reader earndecomp-fuzz-stat-seeds -j 4 \
    >/dev/null
  target="$build/tools/fuzz/earndecomp-fuzz-stat-reader"
  "$build/tools/fuzz/earndecomp-fuzz-stat-seeds" "$corpus"
  max_len=65536
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$corpus"
