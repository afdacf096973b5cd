# Shared by the whole-program benchmark scripts in bench/: finding the programs, generating
# sample tables once per size, and running a process group with its wall time, the times at
# which its output lines appeared and the peak memory of every process.
#
# Settings (environment):
#   BUILD_DIR      build tree with earndecomp, earndecomp-generate and
#                  earndecomp-first-step-timer (default: <repo>/build)
#   BENCH_DATA     folder for generated tables, reused between runs
#                  (default: ${TMPDIR:-/tmp}/earndecomp-bench-data)
#   BENCH_TIMEOUT  seconds allowed for one run of a process group (default 1800)
#   MPIEXEC_FLAGS  extra launcher options (default: --bind-to none, so that a benchmark and other
#                  jobs on the machine are not pinned to the same cores)
#   OMPI_MCA_pml   the launcher's point-to-point layer (default here: ob1, the ordinary
#                  transports, which Open MPI picks anyway without a PSM fabric; named, every
#                  launch skips about 0.2 s of probing for those fabrics, docs/performance.md)

bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="$(cd "${BUILD_DIR:-$bench_root/build}" 2>/dev/null && pwd)" ||
  { echo "build folder ${BUILD_DIR:-$bench_root/build} not found" >&2; exit 1; }
data_root="$(realpath -m "${BENCH_DATA:-${TMPDIR:-/tmp}/earndecomp-bench-data}")"
run_timeout="${BENCH_TIMEOUT:-1800}"
mpiexec_flags="${MPIEXEC_FLAGS:---bind-to none}"
rank_rss="$bench_root/bench/scale/rank-rss.sh"

export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_pml="${OMPI_MCA_pml:-ob1}"

die() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# Prints the path of a built program, looking where the build tree puts each target.
find_program() {
  local name="$1" dir
  for dir in "$build_dir" "$build_dir/bench/scale" "$build_dir/bench" "$build_dir/tools/generate"; do
    if [[ -x "$dir/$name" ]]; then
      echo "$dir/$name"
      return 0
    fi
  done
  die "$name not found under $build_dir (set BUILD_DIR, build with -DEARNDECOMP_BENCH=ON)"
}

# One line describing the machine and its load.
machine_line() {
  local cpu
  cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
  echo "machine: $(nproc) processors, ${cpu:-unknown CPU}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

# ensure_tables ROWS GENDER SEED YEAR...: generates the missing tables of ROWS rows and prints
# the folder that holds them (with a trailing /).
ensure_tables() {
  local rows="$1" gender="$2" seed="$3"
  shift 3
  local dir="$data_root/rows-$rows-gender-$gender-seed-$seed/" year name generate
  generate=$(find_program earndecomp-generate)
  mkdir -p "$dir"
  for year in "$@"; do
    if [[ "$gender" == 1 ]]; then name="data_${year}_males_2020_MR_1.txt"; else
      name="data_${year}_females_2020_MR_1.txt"; fi
    if [[ ! -s "$dir$name" ]]; then
      "$generate" --out "$dir" --gender "$gender" --first-year "$year" --last-year "$year" \
        --rows "$rows" --seed "$seed" >/dev/null || die "generating $dir$name failed"
    fi
  done
  echo "$dir"
}

# run_group PROCESSES WORKDIR COMMAND...: runs COMMAND in a group of PROCESSES processes with
# WORKDIR as the working directory. Writes WORKDIR/stdout (each line prefixed with the seconds
# since the start at which it appeared), WORKDIR/stderr, WORKDIR/wall (seconds) and
# WORKDIR/rss/rank.<r> (peak memory of process r in kB). Returns the group's exit status.
run_group() {
  local processes="$1" work="$2"
  shift 2
  mkdir -p "$work/rss"
  rm -f "$work"/rss/rank.*
  local start status
  start=$EPOCHREALTIME
  # shellcheck disable=SC2086
  (cd "$work" && RSS_DIR="$work/rss" timeout -k 10 "$run_timeout" \
    mpiexec --oversubscribe $mpiexec_flags -x RSS_DIR -n "$processes" "$rank_rss" "$@" \
    2>"$work/stderr") | while IFS= read -r line; do
    printf '%.3f\t%s\n' "$(bc_sub "$EPOCHREALTIME" "$start")" "$line"
  done >"$work/stdout"
  status=${PIPESTATUS[0]}
  bc_sub "$EPOCHREALTIME" "$start" >"$work/wall"
  return "$status"
}

# a - b for decimal numbers.
bc_sub() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a - b }'; }

# Largest and smallest peak memory over the processes of a run, in MiB: "max min".
rss_range_mib() {
  cat "$1"/rss/rank.* 2>/dev/null |
    awk 'BEGIN { mx = 0; mn = -1 } /^[0-9]+$/ { if ($1 > mx) mx = $1; if (mn < 0 || $1 < mn) mn = $1 }
         END { if (mn < 0) mn = 0; printf "%.1f %.1f\n", mx / 1024, mn / 1024 }'
}

# CPU seconds (user + system) of every process of a run, added: "-" without GNU time.
cpu_seconds() {
  cat "$1"/rss/rank.*.cpu 2>/dev/null | awk '{ t += $1; n++ } END { if (n) printf "%.1f\n", t; else print "-" }'
}

# Seconds per replication of a run whose result lines are the lines of WORKDIR/stdout with six
# fields: with R >= 2 lines, (time of the last - time of the first) / (R - 1), which leaves out
# start-up and table reading; with one line, the wall time of the run.
seconds_per_replication() {
  local work="$1"
  awk -F'\t' -v wall="$(cat "$work/wall")" 'NF == 7 { t[n++] = $1 }
    END { if (n >= 2) printf "%.3f\n", (t[n - 1] - t[0]) / (n - 1); else printf "%.3f\n", wall }' \
    "$work/stdout"
}
