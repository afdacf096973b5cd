#!/usr/bin/env bash
# Runs one process of a group (the command in "$@") and writes its peak resident memory, in kB,
# to $RSS_DIR/rank.<rank>, and (with GNU time) its user and system CPU seconds to
# $RSS_DIR/rank.<rank>.cpu. Uses GNU time when present, else polls VmHWM in /proc.
set -u
rank="${OMPI_COMM_WORLD_RANK:-${PMIX_RANK:-${PMI_RANK:-0}}}"
out="${RSS_DIR:?RSS_DIR must name a folder}/rank.${rank}"
if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -f '%M %U %S' -o "$out.time" "$@"
  status=$?
  tail -n 1 "$out.time" | awk '{print $1}' >"$out"
  tail -n 1 "$out.time" | awk '{printf "%.2f\n", $2 + $3}' >"$out.cpu"
  rm -f "$out.time"
  exit "$status"
fi
"$@" &
pid=$!
hwm=0
while kill -0 "$pid" 2>/dev/null; do
  v=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [[ -n "$v" ]] && hwm=$v
  sleep 0.05
done
wait "$pid"
status=$?
echo "$hwm" >"$out"
exit "$status"
