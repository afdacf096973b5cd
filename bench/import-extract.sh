#!/usr/bin/env bash
# earndecomp-import on a large generated extract: a CSV of about --gigabytes GB with the variables
# of docs/examples/cps-asec.toml (one row per person and year, 1976-2019, both genders, codes as
# that mapping expects plus some it drops), imported with that mapping. Prints the extract's size
# and rows, the wall time, rows and MB per second, and the peak memory (GNU time's %M), which
# should stay near a few MB however large the extract is. Not a test.
#
#   bench/import-extract.sh [--gigabytes 2] [--keep DIR]
#
# The extract is generated once into BENCH_DATA and reused; the tables go to a fresh folder.
# Settings: bench/scale/common.sh.
set -euo pipefail
source "$(dirname "$0")/scale/common.sh"

gigabytes=2
keep=""
while (($#)); do
  case "$1" in
    --gigabytes) gigabytes="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) die "unknown argument '$1' (see --help)" ;;
  esac
done
[[ -x /usr/bin/time ]] || die "GNU time is needed for the peak memory (scripts/setup.sh installs it)"

program="$build_dir/tools/import/earndecomp-import"
[[ -x "$program" ]] || die "$program not found (build the tools first)"
mapping="$bench_root/docs/examples/cps-asec.toml"

mkdir -p "$data_root"
extract="$data_root/extract-${gigabytes}gb.csv"
if [[ ! -s "$extract" ]]; then
  echo "generating $extract ..."
  awk -v bytes="$gigabytes" 'BEGIN {
    srand(17); target = bytes * 1e9; written = 0
    split("2 10 20 30 40 50 60 71 72 73 73 73 81 81 91 92 100 111 111 123 124 125", educ, " ")
    split("100 100 100 100 200 200 651 801", race, " ")
    split("11 12 21 22 31 32 33 41 42", region, " ")
    split("0 1 1 2 2 3 4 9", metro, " ")
    header = "YEAR,SEX,AGE,EDUC,RACE,MARST,NCHLT5,REGION,WKSWORK1,UHRSWORKLY,INCWAGE,ASECWT,METRO"
    print header; written += length(header) + 1
    rows_per_year = int(target / 44 / 44)
    for (year = 1976; year <= 2019 && written < target; year++) {
      for (k = 0; k < rows_per_year && written < target; k++) {
        age = 14 + int(rand() * 70)
        if (rand() < 0.75) {
          weeks = 1 + int(rand() * 52); hours = 1 + int(rand() * 70)
          wage = 5 + rand() * 40; earn = int(weeks * hours * wage)
          if (rand() < 0.01) earn = 99999998
        } else { weeks = 0; hours = 999; earn = 0 }
        line = year "," (1 + int(rand() * 2)) "," age "," educ[1 + int(rand() * 22)] "," \
          race[1 + int(rand() * 8)] "," (1 + int(rand() * 6)) "," int(rand() * 5) "," \
          region[1 + int(rand() * 9)] "," weeks "," hours "," earn "," \
          sprintf("%.2f", 300 + rand() * 3000) "," metro[1 + int(rand() * 8)]
        print line; written += length(line) + 1
      }
    }
  }' >"$extract.tmp"
  mv "$extract.tmp" "$extract"
fi
size=$(stat -c %s "$extract")
rows=$(($(wc -l <"$extract") - 1))

out="${keep:-$(mktemp -d "${TMPDIR:-/tmp}/earndecomp-import-bench.XXXXXX")}"
mkdir -p "$out"
/usr/bin/time -f "%e %M" -o "$out/time.txt" "$program" --mapping "$mapping" --out "$out/tables" \
  "$extract" >"$out/summary.txt" 2>"$out/warnings.txt"
read -r seconds peak_kb <"$out/time.txt"
echo "extract: $extract, $size bytes, $rows rows"
echo "command: $program --mapping $mapping --out $out/tables $extract"
echo "cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v s="$seconds" -v kb="$peak_kb" -v rows="$rows" -v size="$size" 'BEGIN {
  printf "wall %.1f s, %.0f rows/s, %.0f MB/s, peak memory %.1f MB\n", s, rows / s, size / 1e6 / s, kb / 1024 }'
echo "tables: $(ls "$out/tables" | wc -l), summary: $out/summary.txt"
[[ -n "$keep" ]] || rm -rf "$out"
