#!/usr/bin/env bash
# A bootstrap in process groups across two hosts, made of network namespaces joined by a virtual
# link (Open MPI over TCP between them): groups within a host and groups that span both give
# files byte-identical to one host. Then one host is lost in the middle of a run (every process
# in its namespace killed): the job ends within the time-out with every file whole, and -resume 1
# on the remaining host finishes byte-identically to an uninterrupted run.
# Needs root and network namespaces; skipped (status 77) without them.
# ctest processors: 4
source "$(dirname "$0")/lib.sh"

if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null || ! command -v unshare >/dev/null; then
  echo "skipped: needs root, ip and unshare"; exit 77
fi
# Names of this test's own: two runs of it side by side do not meet.
ns1="edh$$a"; ns2="edh$$b"; link1="edl$$a"; link2="edl$$b"
host1=10.213.7.1; host2=10.213.7.2
teardown() {
  for ns in "$ns1" "$ns2"; do
    pids="$(ip netns pids "$ns" 2>/dev/null || true)"
    [ -n "$pids" ] && kill -9 $pids 2>/dev/null
    ip netns del "$ns" 2>/dev/null
  done
  rm -rf "$WORK"
}
trap teardown EXIT
{ ip netns add "$ns1" && ip netns add "$ns2" && ip link add "$link1" type veth peer name "$link2"; } ||
  { echo "skipped: cannot make network namespaces here"; exit 77; }
ip link set "$link1" netns "$ns1"; ip link set "$link2" netns "$ns2"
ip netns exec "$ns1" ip addr add "$host1/24" dev "$link1"
ip netns exec "$ns2" ip addr add "$host2/24" dev "$link2"
for pair in "$ns1:$link1" "$ns2:$link2"; do
  ip netns exec "${pair%:*}" ip link set lo up
  ip netns exec "${pair%:*}" ip link set "${pair#*:}" up
done

# The launcher starts its daemon on the other host through this agent: the command runs in that
# host's namespace under a host name of its own (hosts are told apart by name).
agent="$WORK/nsrsh"
cat >"$agent" <<AGENT
#!/bin/sh
case "\$1" in $host1) ns=$ns1 ;; $host2) ns=$ns2 ;; *) echo "unknown host \$1" >&2; exit 1 ;; esac
shift
exec ip netns exec \$ns unshare --uts /bin/sh -c "hostname node-\$ns; \$*"
AGENT
chmod +x "$agent"

data="$WORK/data/"
mkdir -p "$data"
"$GENERATE" --out "$data" --gender 2 --first-year 1990 --last-year 1992 --rows 1200 --seed 13 >/dev/null
OUT="$WORK/out.txt"; ERR="$WORK/err.txt"
study=(-d "$data" -startyear 1991 -endyear 1992 -baseyear 1990 -bootstrap 1 -groupsize 2)

# on_two_hosts TIMEOUT MAPPING ARGS...: 4 processes, 2 on each host, launched from host 1.
on_two_hosts() {
  local limit="$1" mapping="$2"; shift 2
  ip netns exec "$ns1" unshare --uts /bin/sh -c "hostname node-$ns1; exec timeout -k 5 $limit \
    $MPIEXEC --allow-run-as-root --host $host1:2,$host2:2 -n 4 --map-by $mapping \
    --mca plm_rsh_agent $agent --mca plm_rsh_no_tree_spawn 1 --mca btl tcp,self --mca osc pt2pt \
    --mca btl_tcp_if_include 10.213.7.0/24 --mca oob_tcp_if_include 10.213.7.0/24 \
    $PROGRAM $*"
}

mkdir "$WORK/one" "$WORK/within" "$WORK/across" "$WORK/whole" "$WORK/lost"
cd "$WORK/one"
run_group 2 "${study[@]}" -iter 4
check "one host: status 0" test "$STATUS" -eq 0
cp "$OUT" stdout.txt
for layout in within:slot across:node; do
  cd "$WORK/${layout%:*}"
  set +e; on_two_hosts 300 "${layout#*:}" "${study[@]}" -iter 4 >stdout.txt 2>"$ERR"; STATUS=$?; set -e
  [ "$STATUS" -eq 0 ] || cat "$ERR" >&2
  check "${layout%:*} hosts: status 0" test "$STATUS" -eq 0
  check "groups ${layout%:*} hosts give the files and output of one host" \
    diff -r -x 'run_*.json' "$WORK/one" .
done

# Losing host 2 in the middle of a longer run, then resuming on host 1 alone.
cd "$WORK/whole"
run_group 2 "${study[@]}" -iter 16
cd "$WORK/lost"
on_two_hosts 300 slot "${study[@]}" -iter 16 >/dev/null 2>"$ERR" &
launcher=$!
for _ in $(seq 1 600); do
  [ "$(head -qn1 intermediate_file_bootstrap*.txt 2>/dev/null | cut -f1 | paste -sd+ | bc)" \
    -ge 6 ] 2>/dev/null && break
  sleep 0.05
done
pids="$(ip netns pids "$ns2")"; [ -n "$pids" ] && kill -9 $pids
set +e; wait "$launcher"; STATUS=$?; set -e
check "the job ends when host 2 is lost (status $STATUS, not the time-out)" test "$STATUS" -ne 0 -a "$STATUS" -ne 124
# The launcher may end before host 1's processes have noticed the lost peers and exited: give them
# a bounded while (60 s, far above the seconds they take on a loaded machine) before deciding.
for _ in $(seq 1 600); do
  [ -z "$(ip netns pids "$ns1")" ] && break
  sleep 0.1
done
check "no process is left on host 1" test -z "$(ip netns pids "$ns1")"
check "the files left are whole" sh -c 'for f in intermediate_file_bootstrap*.txt; do
  awk "NR == 1 {rows = \$1} NR > 1 {n++; if (NF != 6) exit 1} END {exit !(n == rows)}" "$f" || exit 1; done'
echo "replications on file when host 2 was lost: $(head -qn1 intermediate_file_bootstrap*.txt | cut -f1 | tr '\n' ' ')"
set +e
ip netns exec "$ns1" timeout -k 5 300 "$MPIEXEC" --allow-run-as-root -n 2 --oversubscribe \
  "$PROGRAM" "${study[@]}" -iter 16 -resume 1 >/dev/null 2>"$ERR"
STATUS=$?
set -e
check "-resume 1 on host 1 ends with status 0" test "$STATUS" -eq 0
for f in "$WORK"/whole/intermediate_file_bootstrap*.txt; do
  check "$(basename "$f") after the resume equals the uninterrupted run's" cmp -s "$f" "$(basename "$f")"
done

finish
