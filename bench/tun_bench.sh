#!/usr/bin/env bash
# TUN throughput against the local proxy port's, measured in the same run over the same tunnel: a client
# namespace connected with `connect --tun` downloads the same payload from a web namespace behind a real
# core server, once through the proxy port and once with a plain request through the tunnel device,
# alternating, and prints the ratio of the medians (goal: 0.9 or more).
# Usage: tun_bench.sh TARNVALE_CLI SING_BOX DEPLOYMENT_FILE [ROUNDS] [MEGABYTES]   (root only)
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
source "$here/netns_lib.sh"
cli=$1
core=$2
deployment=$3
rounds=${4:-5}
megabytes=${5:-200}
[ "$(id -u)" -eq 0 ] || { echo "tun_bench: needs root; skipped"; exit 0; }

client=tvbc$run_id server=tvbs$run_id web=tvbw$run_id
new_ns "$client"
new_ns "$server"
new_ns "$web"
veth_pair "$client" c0 192.168.89.2/24 "$server" s0 192.168.89.1/24
veth_pair "$server" s1 203.0.113.1/24 "$web" w0 203.0.113.10/24
ip -n "$client" route add default via 192.168.89.1
start_web "$web" 203.0.113.10 8080 "$work/web.log"

"$core" generate tls-keypair test.local >"$work/pair.pem"
sed -n '/BEGIN PRIVATE KEY/,/END PRIVATE KEY/p' "$work/pair.pem" >"$work/key.pem"
sed -n '/BEGIN CERTIFICATE/,/END CERTIFICATE/p' "$work/pair.pem" >"$work/cert.pem"
cat >"$work/server.json" <<EOF
{"log": {"level": "warn"},
 "inbounds": [{"type": "trojan", "listen": "192.168.89.1", "listen_port": 8443,
   "users": [{"name": "u", "password": "pw"}],
   "tls": {"enabled": true, "server_name": "test.local", "certificate_path": "$work/cert.pem",
           "key_path": "$work/key.pem"}}],
 "outbounds": [{"type": "direct"}]}
EOF
ip netns exec "$server" "$core" run -c "$work/server.json" >"$work/server.log" 2>&1 &
pids+=($!)
wait_for 20 ip netns exec "$server" bash -c "exec 3<>/dev/tcp/192.168.89.1/8443" 2>/dev/null || fail "server core"

jq '.probeHttpsUrl = "http://203.0.113.10:8080/generate_204" | .probeHttpUrl = "http://203.0.113.10:8080/generate_204"' \
  "$deployment" >"$work/deployment.json"
mkdir -p "$work/home" "$work/tmp"
ip netns exec "$client" env HOME="$work/home" TMPDIR="$work/tmp" PATH="$(dirname "$core"):$PATH" \
  TARNVALE_DEPLOYMENT="$work/deployment.json" "$cli" connect --tun \
  --link 'trojan://pw@192.168.89.1:8443?sni=test.local&allowInsecure=1#bench' </dev/null >"$work/cli.out" 2>&1 &
cli_pid=$!
pids+=($cli_pid)
wait_for 60 grep -qs "^local proxy 127.0.0.1:" "$work/cli.out" || fail "no connect: $(tail -3 "$work/cli.out")"
port=$(sed -n 's/^local proxy 127.0.0.1:\([0-9]*\)$/\1/p' "$work/cli.out")

bytes=$((megabytes * 1024 * 1024))
speed() { # speed proxy|tun -> bytes per second
  local how=(--noproxy '*')
  [ "$1" = proxy ] && how=(--proxy "http://127.0.0.1:$port")
  ip netns exec "$client" curl -s "${how[@]}" --max-time 120 -o /dev/null -w '%{speed_download}' \
    "http://203.0.113.10:8080/payload?n=$bytes"
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
speed proxy >/dev/null # warm-up
proxy_speeds=() tun_speeds=()
for _ in $(seq "$rounds"); do
  proxy_speeds+=("$(speed proxy)")
  tun_speeds+=("$(speed tun)")
done
proxy=$(printf '%s\n' "${proxy_speeds[@]}" | median)
tun=$(printf '%s\n' "${tun_speeds[@]}" | median)
kill -INT "$cli_pid"
wait_for 20 bash -c "! kill -0 $cli_pid 2>/dev/null" || true
awk -v p="$proxy" -v t="$tun" -v n="$rounds" -v m="$megabytes" 'BEGIN {
  printf "tun throughput: proxy port %.1f MB/s, tun %.1f MB/s (median of %d downloads of %d MB each)\n", p / 1048576, t / 1048576, n, m
  printf "tun_throughput_ratio %.3f (goal >= 0.9)\n", t / p
}'
