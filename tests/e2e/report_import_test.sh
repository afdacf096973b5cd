#!/usr/bin/env bash
# earndecomp-report on a run record that carries the importer's metadata ("import", a copy of
# import.json): every output gives the units the import made ("2012 dollars a year", the levels
# shown in dollars: a hundred times the estimator's hundreds of hours times the hourly wage)
# and the weight by its variable name (ASECWT), never "column 20"; a record of tables that the
# import did not write, or without the metadata, gives the outputs of a record without it, byte
# for byte, and says why the metadata was left out.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
cd "$WORK"

# Women, base year 1976, 1977 and 1978 with 20 replications each (enough for intervals and so
# for the shares chart); two input tables whose checksums the record and the import give.
mkdir -p plain/run data
printf '3\t6\n1976\t100\t100\t100\t100\t100\t\n1977\t109\t107\t105\t102\t100\t\n1978\t120\t115\t110\t105\t100\t\n' \
  >plain/run/results_noboot_2_.txt
for y in 1977 1978; do
  awk -v y=$y 'BEGIN { srand(y); print 20 "\t" 6; t = y - 1976
    for (k = 0; k < 20; k++) printf "%d\t%.15g\t%.15g\t%.15g\t%.15g\t%.15g\t\n", y,
      100 + 10 * t + rand(), 100 + 7 * t + rand(), 100 + 5 * t + rand(), 100 + 2 * t + rand(), 100 + rand() }' \
    >plain/run/intermediate_file_bootstrap$y.txt
done
for y in 1976 1977 1978; do echo "table of $y" >data/data_${y}_females_2020_MR_1.txt; done
sha() { sha256sum "data/data_$1_females_2020_MR_1.txt" | cut -d' ' -f1; }
cat >plain/run/run_2.json <<EOF2
{
  "format": "earndecomp-run-record",
  "format_version": 1,
  "program": { "name": "earndecomp", "version": "v9-test" },
  "settings": { "data_directory": "data/", "gender": 2, "start_year": 1977, "end_year": 1978,
                "base_year": 1976, "bootstrap": true, "iterations": 20, "seed": 5489,
                "weights_column": 20, "wage_weights": true, "group_size": 1 },
  "weighting": { "survey_weights": "column 20",
                 "bootstrap_weights": "exponential (-ln u), Bayesian bootstrap",
                 "wage_regression": "weighted least squares with the row weights" },
  "units": "mean modelled annual earnings: hundreds of hours a year times the hourly wage",
  "inputs": [ { "year": 1976, "path": "data/data_1976_females_2020_MR_1.txt", "sha256": "$(sha 1976)" },
              { "year": 1977, "path": "data/data_1977_females_2020_MR_1.txt", "sha256": "$(sha 1977)" },
              { "year": 1978, "path": "data/data_1978_females_2020_MR_1.txt", "sha256": "$(sha 1978)" } ],
  "outputs": { "results": "results_noboot_2_.txt",
               "bootstrap": { "1977": "intermediate_file_bootstrap1977.txt",
                              "1978": "intermediate_file_bootstrap1978.txt" } },
  "status": "finished",
  "years": [ { "year": 1977, "flagged": false, "bootstrap": { "replications": 20 } },
             { "year": 1978, "flagged": false, "bootstrap": { "replications": 20 } } ]
}
EOF2
# import.json as the importer writes it (docs/import.md), shortened to the fields the report reads
# and a few more.
cat >import.json <<EOF2
{
  "format": "earndecomp-import", "format_version": 1, "importer_version": "v9-test",
  "extract": { "file": "cps.csv", "sha256": "00" },
  "mapping": { "file": "cps-asec.toml", "sha256": "11" },
  "roles": { "age": { "column": 4, "variable": "AGE" },
             "weekly_hours": { "column": 10, "variable": "UHRSWORKLY" },
             "earnings": { "column": 11, "variable": "INCWAGE" },
             "hourly_wage": { "column": 12, "derived_from": "earnings" },
             "weight": { "column": 20, "variable": "ASECWT" } },
  "weight": { "variable": "ASECWT", "column": 20 },
  "prices": { "base_year": 2012, "index": { "1976": 56.9, "1977": 60.6, "1978": 65.2, "2012": 229.6 } },
  "columns": 21,
  "rows": { "kept": 3, "dropped": 0, "without_year_or_gender": 0, "without_year_or_gender_by_reason": {} },
  "tables": [
    { "file": "data_1976_females_2020_MR_1.txt", "year": 1976, "gender": 2, "sha256": "$(sha 1976)" },
    { "file": "data_1977_females_2020_MR_1.txt", "year": 1977, "gender": 2, "sha256": "$(sha 1977)" },
    { "file": "data_1978_females_2020_MR_1.txt", "year": 1978, "gender": 2, "sha256": "$(sha 1978)" } ]
}
EOF2
with_import() {  # with_import DIR JQ-FILTER-ON-IMPORT: the plain run with .import set
  mkdir -p "$1/run"; cp plain/run/*.txt "$1/run/"
  jq --slurpfile i import.json ".import = (\$i[0] | $2)" plain/run/run_2.json >"$1/run/run_2.json"
}
with_import imported '.'
with_import edited '.tables[2].sha256 = "0000"'
with_import later '.format_version = 2'

report() {  # report DIR: the report of DIR/run into DIR/out, standard output in DIR/out.txt
  set +e; (cd "$1" && "$REPORT" --bootstrap-dir run --out-dir out >out.txt 2>err.txt); local s=$?; set -e
  check "the report of $1 runs" test "$s" -eq 0
}
for d in plain imported edited later; do report $d; done

# With the metadata: the units and the weight's name in every output that gives them.
units="2012 dollars a year"
md=imported/out/decomposition_women.md
check "Markdown: the units" grep -q "^- Units: mean modelled annual earnings: $units$" $md
check "Markdown: the weight by its name" grep -q "^- Weighting: survey weights: ASECWT; " $md
check "LaTeX: every table's notes give the units" \
  test "$(grep -c "Notes:.*$units" imported/out/decomposition_women.tex)" -eq 5
check "LaTeX: the notes to all tables give the weight" \
  grep -q "Weighting: survey weights: ASECWT;" imported/out/notes_women.tex
for chart in levels components shares; do
  check "$chart: the caption gives the weight" grep -q "Weighting: survey weights: ASECWT;" imported/out/${chart}_women.caption.txt
done
check "levels: the value axis has the units" grep -q ">Mean modelled earnings ($units)<" imported/out/levels_women.svg
check "components: the value axis has the units" \
  grep -q ">Change in mean modelled earnings ($units)<" imported/out/components_women.svg
check "no output names the weight by its column" \
  bash -c "! grep -l 'column 20' imported/out/*.md imported/out/*.tex imported/out/*.svg imported/out/*.txt"
check "the CSV's levels are the plain run's in dollars, a hundred times its numbers" awk -F, '
  NR == FNR { if ($2 == "r1") plain[$1] = $3; next }
  $2 == "r1" { n++; d = $3 - 100 * plain[$1]; if (d < 0) d = -d; if (d > 1e-9 * $3) bad = 1 }
  END { exit bad || n != 3 }' plain/out/decomposition_women.csv imported/out/decomposition_women.csv
check "the CSV's shares are the plain run's" test \
  "$(grep wage_structure_share imported/out/decomposition_women.csv | cut -d, -f3 | cut -c1-10)" = \
  "$(grep wage_structure_share plain/out/decomposition_women.csv | cut -d, -f3 | cut -c1-10)"

# Without usable metadata every output is the plain run's (the PDFs differ in their creation time
# only: their SVGs are compared), and standard output says why.
for d in edited later; do
  for f in $(ls plain/out/* | grep -v '\.pdf$'); do
    check "$d: $(basename "$f") is the plain run's" cmp "$f" "$d/out/$(basename "$f")"
  done
done
check "edited: the metadata is left out, and why" grep -q \
  "^run/run_2.json: the import metadata is not used: the table data/data_1978_females_2020_MR_1.txt is not one the import wrote" \
  edited/out.txt
check "later: the metadata is left out, and why" grep -q \
  "^run/run_2.json: the import metadata is not used: its format_version 2 is newer" later/out.txt
check "plain: nothing is said of an import" bash -c "! grep -q import plain/out.txt"
finish
