#!/usr/bin/env bash
# TUN mode end to end, in network namespaces: a client namespace with an ordinary default route, a server
# namespace running the real core as a Trojan server (it does not forward packets), and a web namespace
# that only the server can reach. With `connect --tun` a plain curl without a proxy crosses the tunnel;
# the routes, rules and links of the client namespace are identical to before after SIGINT, after a
# killed core (keep-alive brings it back) and after a SIGKILL of the client followed by the next start,
# whose repair leaves a rule the user added meanwhile.
# Usage: tun_netns_test.sh TARNVALE_CLI SING_BOX DEPLOYMENT_FILE
here=$(cd "$(dirname "$0")" && pwd)
source "$here/netns_lib.sh"
cli=$1
core=$2
deployment=$3

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for network namespaces"; exit 77; }
[ -e /dev/net/tun ] || { echo "SKIP: no /dev/net/tun"; exit 77; }
[ -x "$core" ] || { echo "SKIP: no sing-box at $core"; exit 77; }

client=tvtc$run_id server=tvts$run_id web=tvtw$run_id
new_ns "$client"
new_ns "$server"
new_ns "$web"
veth_pair "$client" c0 192.168.88.2/24 "$server" s0 192.168.88.1/24
veth_pair "$server" s1 203.0.113.1/24 "$web" w0 203.0.113.10/24
ip -n "$client" route add default via 192.168.88.1
ip netns exec "$server" sysctl -qw net.ipv4.ip_forward=0
start_web "$web" 203.0.113.10 8080 "$work/web.log"
if ip netns exec "$client" curl -s --max-time 2 -o /dev/null http://203.0.113.10:8080/generate_204; then
  fail "the web namespace answers without the tunnel"
fi

# The real core as the server, with a certificate made for this run.
"$core" generate tls-keypair test.local >"$work/pair.pem"
sed -n '/BEGIN PRIVATE KEY/,/END PRIVATE KEY/p' "$work/pair.pem" >"$work/key.pem"
sed -n '/BEGIN CERTIFICATE/,/END CERTIFICATE/p' "$work/pair.pem" >"$work/cert.pem"
cat >"$work/server.json" <<EOF
{"log": {"level": "warn"},
 "inbounds": [{"type": "trojan", "listen": "192.168.88.1", "listen_port": 8443,
   "users": [{"name": "u", "password": "pw"}],
   "tls": {"enabled": true, "server_name": "test.local", "certificate_path": "$work/cert.pem",
           "key_path": "$work/key.pem"}}],
 "outbounds": [{"type": "direct"}]}
EOF
ip netns exec "$server" "$core" run -c "$work/server.json" >"$work/server.log" 2>&1 &
pids+=($!)
wait_for 20 ip netns exec "$server" bash -c "exec 3<>/dev/tcp/192.168.88.1/8443" 2>/dev/null ||
  fail "server core did not start: $(tail -5 "$work/server.log")"
link='trojan://pw@192.168.88.1:8443?sni=test.local&allowInsecure=1#tun'

jq '.probeHttpsUrl = "http://203.0.113.10:8080/generate_204" | .probeHttpUrl = "http://203.0.113.10:8080/generate_204"' \
  "$deployment" >"$work/deployment.json"
mkdir -p "$work/home" "$work/tmp"
run_cli() { # run_cli OUTPUT ARGS... (in the background, in the client namespace)
  local out=$1
  shift
  ip netns exec "$client" env HOME="$work/home" TMPDIR="$work/tmp" PATH="$(dirname "$core"):$PATH" \
    TARNVALE_DEPLOYMENT="$work/deployment.json" "$cli" "$@" </dev/null >"$out" 2>&1 &
  cli_pid=$!
}
connected() { grep -qs "^local proxy 127.0.0.1:" "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }
core_pid() { pgrep -n -f "sing-box run -c $work/tmp/" || true; }
plain_download() {
  ip netns exec "$client" curl -s --noproxy '*' --max-time 20 -o /dev/null -w '%{size_download}' \
    "http://203.0.113.10:8080/payload?n=2097152"
}

before=$(net_snapshot "$client")
same_as_before() { [ "$(net_snapshot "$client")" = "$before" ]; }
show_diff() { diff <(echo "$before") <(net_snapshot "$client") || true; }

# ----- without CAP_NET_ADMIN: refused with the reason, nothing changed -----
echo "case: no CAP_NET_ADMIN"
ip netns exec "$client" setpriv --bounding-set -net_admin --inh-caps -net_admin env HOME="$work/home" \
  TMPDIR="$work/tmp" PATH="$(dirname "$core"):$PATH" TARNVALE_DEPLOYMENT="$work/deployment.json" \
  "$cli" connect --tun --link "$link" </dev/null >"$work/nocap.out" 2>&1 && fail "connected without CAP_NET_ADMIN"
grep -q "connect: TUN 模式需要 CAP_NET_ADMIN 权限" "$work/nocap.out" || fail "no reason shown: $(tail -3 "$work/nocap.out")"
same_as_before || fail "differs after the refusal: $(show_diff)"
[ -z "$(core_pid)" ] || fail "a core was left running"

# ----- connect, a plain download through the tunnel, SIGINT -----
echo "case: SIGINT"
run_cli "$work/a.out" connect --tun --link "$link"
wait_for 60 connected "$work/a.out" || { kill -INT "$cli_pid" 2>/dev/null || true; fail "no connect: $(tail -5 "$work/a.out")"; }
ip -n "$client" link show tarntun0 >/dev/null || fail "no tunnel device while connected"
[ "$(plain_download)" = 2097152 ] || fail "plain download did not cross the tunnel"
grep -q '^203.0.113.1 /payload' "$work/web.log" || fail "the download did not come from the server namespace"
kill -INT "$cli_pid"
wait_for 20 gone "$cli_pid" || fail "client did not stop after SIGINT"
wait "$cli_pid" || fail "client exited with $?"
wait_for 10 same_as_before || fail "differs after SIGINT: $(show_diff)"
[ ! -e "$work/home/.tarnvale/tun_journal.json" ] || fail "journal left after SIGINT"

# ----- a killed core: keep-alive restarts it, the rules it left are repaired -----
echo "case: killed core"
run_cli "$work/b.out" connect --tun --link "$link"
wait_for 60 connected "$work/b.out" || { kill -INT "$cli_pid" 2>/dev/null || true; fail "no connect: $(tail -5 "$work/b.out")"; }
first=$(core_pid)
[ -n "$first" ] || fail "no core process"
kill -KILL "$first"
restarted() { local p; p=$(core_pid); [ -n "$p" ] && [ "$p" != "$first" ] && [ "$(plain_download)" = 2097152 ]; }
wait_for 60 restarted || { kill -INT "$cli_pid" 2>/dev/null || true; fail "no working tunnel after the core was killed: $(tail -5 "$work/b.out")"; }
kill -INT "$cli_pid"
wait_for 20 gone "$cli_pid" || fail "client did not stop"
wait_for 10 same_as_before || fail "differs after a killed core: $(show_diff)"

# ----- SIGKILL of the client: the core dies with it, the next start repairs -----
echo "case: SIGKILL and the next start"
run_cli "$work/c.out" connect --tun --link "$link"
wait_for 60 connected "$work/c.out" || { kill -INT "$cli_pid" 2>/dev/null || true; fail "no connect: $(tail -5 "$work/c.out")"; }
kill -KILL "$cli_pid"
wait_for 20 gone "$cli_pid" || fail "client survived SIGKILL"
core_gone() { [ -z "$(core_pid)" ]; }
wait_for 10 core_gone || fail "core survived its client"
# What a killed core leaves: its rules (the device and its routes went with it).
same_as_before && echo "note: nothing was left behind by the killed core"
[ -e "$work/home/.tarnvale/tun_journal.json" ] || fail "no journal after the client was killed"
# A rule the user adds meanwhile is theirs: the repair leaves it.
ip -n "$client" rule add pref 500 from 10.1.2.3 lookup main
run_cli "$work/d.out" connect --tun --link "$link"
wait_for 60 connected "$work/d.out" || { kill -INT "$cli_pid" 2>/dev/null || true; fail "no connect after repair: $(tail -5 "$work/d.out")"; }
[ "$(plain_download)" = 2097152 ] || fail "plain download failed after the repair"
kill -INT "$cli_pid"
wait_for 20 gone "$cli_pid" || fail "client did not stop"
ip -n "$client" rule show | grep -q '^500:.*from 10.1.2.3 lookup main' || fail "the user's own rule was removed"
ip -n "$client" rule del pref 500 from 10.1.2.3 lookup main
wait_for 10 same_as_before || fail "differs after SIGKILL and the next start: $(show_diff)"

echo "PASS"
