#!/usr/bin/env bash
# A bootstrap run stopped the way a batch system's time limit stops it, by a signal to the
# launcher mpiexec, once its first year is saved (in lockstep and in process groups; SIGTERM, and
# SIGINT, which the launcher passes on as SIGTERM; and SIGINT to the processes themselves): the
# launcher's exit status, the record's status "interrupted", the standard-error line saying which
# years and replications are saved; then earndecomp-report on the folder refuses it, or with
# --unfinished marks every output and reads "k of R" replications; and the stopped run resumes
# to the files of an uninterrupted one.
source "$(dirname "$0")/lib.sh"
REPORT="$BUILD_DIR/tools/report/earndecomp-report"
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
cd "$WORK"

data="$WORK/data/"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 1500 --seed 3 >/dev/null
study=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990 -bootstrap 1 -iter 40)
run_group 2 "${study[@]}" -outdir whole
check "the uninterrupted run ends with status 0" test "$STATUS" -eq 0


# stopped NAME SIGNAL TARGET STATUS WORD OPTIONS...: runs the study into NAME, sends SIGNAL to
# TARGET (the launcher, or the program's processes) once 1992's bootstrap file appears, and checks
# the exit STATUS, the record, and the line that says what is saved, naming the signal WORD.
stopped() {
  local name="$1" signal="$2" target="$3" want="$4" word="$5"; shift 5
  timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 2 "$PROGRAM" "${study[@]}" -outdir "$name" "$@" \
    >"$name.out" 2>"$name.err" &
  local launcher=$!
  # A loaded machine may take long over the first year; stop waiting if the run ends first.
  for _ in $(seq 1 30000); do
    [ -f "$name/intermediate_file_bootstrap1992.txt" ] && break
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.02
  done
  local mpiexec_pid; mpiexec_pid="$(pgrep -P "$launcher" || true)"
  check "$name: the run is still going when 1992's file appears" test -n "$mpiexec_pid"
  case "$target" in
    launcher) kill "-$signal" $mpiexec_pid || true ;;
    ranks) kill "-$signal" $(pgrep -P "$mpiexec_pid" || true) || true ;;
  esac
  set +e; wait "$launcher"; local status=$?; set -e
  check "$name: the launcher ends with status $want (it ended with $status)" test "$status" -eq "$want"
  check "$name: no process of the run is left" none_left "$data"
  check "$name: the record is marked interrupted" jq -e '.status == "interrupted"' "$name/run_2.json"
  saved="$(head -1 "$name/intermediate_file_bootstrap1992.txt" 2>/dev/null | cut -f1)"
  check "$name: the record counts the 1992 rows on file, fewer than 40" \
    jq -e --argjson k "$saved" '[.years[] | .bootstrap.replications] == [40, $k] and $k < 40' "$name/run_2.json"
  check "$name: standard error says which years and replications are saved" grep -qxF \
    "Stopped by $word. Saved: $name/results_noboot_2_.txt holds year 1991 (1 of 2); bootstrap replications 1991: 40 of 40 replications, 1992: $saved of 40. $name/run_2.json is marked \"interrupted\"; the same command with -resume 1 continues the run." \
    "$name.err"
}

# reported NAME [OPTIONS...]: the report refuses the stopped run, and with --unfinished (and
# OPTIONS) marks every output, takes the point estimate of the year saved and reads k of R.
reported() {
  local name="$1" s; shift
  set +e; "$REPORT" --bootstrap-dir "$name" --out-dir "report_$name" >"$OUT" 2>"$ERR"; s=$?; set -e
  check "$name: the report refuses the interrupted run with status 1" test "$s" -eq 1
  check "$name: and says what is on file" grep -qxF \
    "Error: $name/run_2.json: the run is not finished (status \"interrupted\"); replications on file: 1991: 40 of 40, 1992: $saved of 40. Finish it (-resume 1), or give --unfinished to report what it saved, marked as unfinished" "$ERR"
  check "$name: and writes nothing" test ! -e "report_$name"
  set +e; "$REPORT" --bootstrap-dir "$name" --unfinished --out-dir "report_$name" "$@" >"$OUT" 2>"$ERR"
  s=$?; set -e
  check "$name: --unfinished reports it: status 0" test "$s" -eq 0
  check "$name: --unfinished warns on standard error" grep -qF \
    "Warning: $name/run_2.json: the run is not finished (status \"interrupted\"); replications on file: 1991: 40 of 40, 1992: $saved of 40; these are provisional results" "$ERR"
  local f unmarked=""
  for f in "report_$name"/*; do
    case "$f" in
      *.pdf) ;;  # drawn from the SVG, which is checked
      *.csv) awk -F, 'NR == 1 {ok = $NF == "note"; next} $NF !~ /^run not finished: status interrupted/ {ok = 0}
                      END {exit !ok}' "$f" || unmarked+=" $(basename "$f")" ;;
      *) grep -qE 'run(\\)?_2\.json: the run is not' "$f" || unmarked+=" $(basename "$f")" ;;
    esac
  done
  check "$name: every output is marked as unfinished (unmarked:${unmarked:- none})" test -z "$unmarked"
  check "$name: every LaTeX table of the wage equation is marked" \
    test "$(grep -c 'Notes:} Warning: .*the run is not finished' "report_$name/wage_equation_women.tex")" -eq 2
  check "$name: the record names the results table, whose year 1991 is reported" \
    test -n "$(awk -F, '$1 == 1991 && $2 == "r1" {print $3}' "report_$name/decomposition_women.csv")"
  check "$name: and 1992, not yet in it, has no point estimate" grep -qF \
    "Warning: no point estimate for 1992 (the results table $name/results_noboot_2_.txt has no row for it)" "$ERR"
  check "$name: the Markdown reads k of R" \
    grep -q "^| 1992 |.*| $saved of 40 ($saved done) |" "report_$name/decomposition_women.md"
  check "$name: and 40 of 40 for the finished year" \
    grep -q "^| 1991 |.*| 40 of 40 |" "report_$name/decomposition_women.md"
}

stopped lockstep_term TERM launcher 1 SIGTERM
reported lockstep_term
run_group 2 "${study[@]}" -outdir lockstep_term -resume 1
check "lockstep_term: -resume 1 finishes the run: status 0" test "$STATUS" -eq 0
for f in whole/*.txt; do
  check "lockstep_term: resumed $(basename "$f") is byte-identical" cmp -s "$f" "lockstep_term/$(basename "$f")"
done

# Ctrl-C reaches mpiexec alone (the processes have process groups of their own): it passes SIGTERM.
stopped lockstep_int INT launcher 1 SIGTERM
# SIGINT to the processes themselves (a launcher that passes the signal on as it is).
stopped ranks_int INT ranks 130 SIGINT

# Process groups (P = 1 here, so other estimates than the lockstep run's; their resume is
# kill_resume_loop_test's), with the detailed decomposition, and reported beside a finished run
# of the other order of the chain: those outputs are marked too.
run_group 2 "${study[@]}" -groupsize 1 -detail 1 -order 2 -outdir reverse
check "the run of the other order ends with status 0" test "$STATUS" -eq 0
stopped groups_term TERM launcher 1 SIGTERM -groupsize 1 -detail 1
reported groups_term --other-order reverse
for f in detailed_women.csv detailed_women.md detail-composition_women.svg orders_women.csv orders_women.md; do
  check "groups_term: $f is written" test -f "report_groups_term/$f"
done

finish
