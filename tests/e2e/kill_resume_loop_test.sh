#!/usr/bin/env bash
# A bootstrap run in process groups killed with SIGKILL again and again (every process, world
# process 0, another process, the launcher), each time continued with -resume 1, ends with the
# files of an uninterrupted run, byte for byte: the bootstrap files, the detail files of -detail 1
# and the wage coefficient files. Between the kills the kept files are tampered with (in a
# bootstrap file a number cut short, an edited value, nan in a row, the rows of another seed,
# another year's file, the file removed; an edited value in a detail file and in a coefficient
# file, the coefficient file of another seed): every such resume is refused naming the file, and
# the untampered folder then resumes as if nothing had happened. Each tampering runs at least once: one that finds
# no file the record counts yet (a kill before the first record) is carried to the next round.
# ctest processors: 3
source "$(dirname "$0")/lib.sh"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 1500 --seed 13 >/dev/null
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
study=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990 -bootstrap 1 -iter 30 -groupsize 1
  -detail 1)
kept_files() { ls intermediate_file_bootstrap*.txt detail_2_*.txt wage_coefficients_bootstrap*.txt 2>/dev/null; }

mkdir "$WORK/whole" "$WORK/seed3" "$WORK/killed"
cd "$WORK/whole" && run_group 3 "${study[@]}"
check "the uninterrupted run ends with status 0" test "$STATUS" -eq 0
cd "$WORK/seed3" && run_group 3 "${study[@]}" -seed 3
check "the run of another seed ends with status 0" test "$STATUS" -eq 0

# The process of world rank $1 of the running group.
rank_pid() {
  local pid
  for pid in $(ranks "$data"); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "OMPI_COMM_WORLD_RANK=$1"; then
      echo "$pid"; return
    fi
  done
}
wait_for_total() {
  for _ in $(seq 1 3000); do
    [ "$(replications_on_file)" -ge "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.02
  done
}

# tampered NAME FILE EDIT: with FILE changed by the shell command EDIT (which names it "$file"), a
# resume is refused with status 1 and a message naming FILE; the folder is then put back as it was.
tampered() {
  local name="$1" file="$2" edit="$3"
  mkdir -p "$WORK/saved" && cp -p $(kept_files) run_2.json "$WORK/saved/"
  eval "$edit"
  run_group 3 "${study[@]}" -resume 1
  check "$name: the resume is refused" test "$STATUS" -eq 1
  check "$name: the message names $file" grep -q "^Error: cannot resume: .*$file" "$ERR"
  rm -f $(kept_files) && cp -p "$WORK/saved/"* . && rm -rf "$WORK/saved"
}
# The replications of year $1 that the record counts.
counted() { jq "[.years[] | select(.year == $1) | .bootstrap.replications] | add // 0" run_2.json; }
# The file of the latest year whose replications the record counts, or "" (a kill between the
# first file and the record that counts it): rows the record does not count are run again, so
# only a counted file is a tampering to refuse.
counted_file() {
  if [ "$(counted 1992)" -gt 0 ]; then echo intermediate_file_bootstrap1992.txt
  elif [ "$(counted 1991)" -gt 0 ]; then echo intermediate_file_bootstrap1991.txt
  fi
}

# The tamperings, three triples taken in turn by the rounds, and the edit of each.
kinds=("the last number cut short" "nan written into a row" "an edited detail value"
  "an edited value" "the rows of another seed" "an edited coefficient value"
  "another year's file" "the file removed" "the coefficient file of another seed")
declare -A edit_of=(
  ["the last number cut short"]='head -c -9 "$file" >cut.txt && mv cut.txt "$file"'
  ["nan written into a row"]='sed -i "2s/\t[^\t]*\t/\tnan\t/" "$file"'
  ["an edited value"]='sed -i "2s/\t\([0-9]\)/\t9/" "$file"'
  ["the rows of another seed"]='cp "$WORK/seed3/$file" "$file"'
  ["another year's file"]='cp "$WORK/whole/intermediate_file_bootstrap1992.txt" "$file"'
  ["the file removed"]='rm "$file"'
  ["an edited detail value"]='sed -i -E "3s/^([^\t]*\t[^\t]*\t)[^\t]*/\\17.25/" "$file"'
  ["an edited coefficient value"]='sed -i -E "2s/^([^\t]*\t)[^\t]*/\\17.25/" "$file"'
  ["the coefficient file of another seed"]='cp "$WORK/seed3/$file" "$file"'
)
# The counted file that tampering $1 changes, or "" while the record counts none it can take:
# another year's file goes over 1991's, so 1991 must be counted.
file_to_tamper() {
  [ -f run_2.json ] || return 0
  if [ "$1" = "another year's file" ]; then
    [ "$(counted 1991)" -gt 0 ] && echo intermediate_file_bootstrap1991.txt
    return 0
  fi
  # The detail and coefficient files beside the latest counted bootstrap file.
  local bootstrap year
  bootstrap="$(counted_file)"
  [ -n "$bootstrap" ] || return 0
  year="${bootstrap//[^0-9]/}"
  case "$1" in
    "an edited detail value") echo "detail_2_$year.txt"; return 0 ;;
    *coefficient*) echo "wage_coefficients_bootstrap$year.txt"; return 0 ;;
  esac
  echo "$bootstrap"
}
declare -A ran=()
pending=()
# Runs each pending tampering that has a file to change, in a check named by $1; the others stay
# pending.
tamper_pending() {
  local kind file left=()
  for kind in "${pending[@]}"; do
    file="$(file_to_tamper "$kind")"
    if [ -n "$file" ] && [ -f "$file" ]; then
      tampered "$1: $kind" "$file" "${edit_of[$kind]}"
      ran[$kind]=1
    else
      echo "$1: $kind: no counted file yet; carried on"
      left+=("$kind")
    fi
  done
  pending=("${left[@]}")
}

cd "$WORK/killed"
RANDOM=$$
round=0
for target in all rank0 rank2 launcher all rank0; do
  round=$((round + 1))
  again=(); [ -f run_2.json ] && again=(-resume 1)
  timeout -k 5 300 "$MPIEXEC" --oversubscribe -n 3 "$PROGRAM" "${study[@]}" "${again[@]}" \
    >/dev/null 2>"$WORK/err$round.txt" &
  launcher=$!
  wait_for_total $(($(replications_on_file) + 1 + RANDOM % 6)) "$launcher"
  sleep "0.0$((RANDOM % 10))"
  mpiexec_pid="$(pgrep -P "$launcher" || true)"
  case "$target" in
    all) kill -9 $mpiexec_pid $(ranks "$data") 2>/dev/null || true ;;
    rank0) kill -9 $(rank_pid 0) 2>/dev/null || true ;;
    rank2) kill -9 $(rank_pid 2) 2>/dev/null || true ;;
    launcher) kill -9 $mpiexec_pid 2>/dev/null || true ;;
  esac
  wait "$launcher" 2>/dev/null || true
  check "round $round ($target): no process of the killed run is left" none_left "$data"
  echo "round $round ($target): on file: $(head -qn1 intermediate_file_bootstrap*.txt 2>/dev/null | cut -f1 | tr '\n' ' ')"
  # Round r takes triple (r - 1) mod 3 besides what earlier rounds left pending.
  triple=$(((round - 1) % 3))
  for kind in "${kinds[@]:$((3 * triple)):3}"; do
    [[ " ${pending[*]} " == *" $kind "* ]] || pending+=("$kind")
  done
  tamper_pending "round $round"
done
[ ${#pending[@]} -eq 0 ] || tamper_pending "after the rounds"
for kind in "${kinds[@]}"; do
  check "the tampering \"$kind\" ran" test -n "${ran[$kind]:-}"
done
run_group 3 "${study[@]}" -resume 1
check "the last resume ends with status 0" test "$STATUS" -eq 0
for f in "$WORK"/whole/{intermediate_file_bootstrap,detail_2_,wage_coefficients_bootstrap}*.txt \
  "$WORK"/whole/results_noboot_2_.txt; do
  check "$(basename "$f") is byte-identical to the uninterrupted run's" cmp -s "$f" "$(basename "$f")"
done
counts() { jq -c '[.years[] | {year, flagged, flags, bootstrap}], .outputs' "$1"; }
check "the record counts every replication once" cmp -s <(counts "$WORK/whole/run_2.json") <(counts run_2.json)

finish
