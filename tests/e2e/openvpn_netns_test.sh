#!/usr/bin/env bash
# OpenVPN lines end to end, in network namespaces: a real OpenVPN server (which pushes a default gateway,
# DNS and a route, all of which the client must ignore), a web namespace that answers only addresses of
# the VPN, and tarnvale-cli with the real core in the client namespace. A download through the local
# proxy port crosses the VPN; the client's routes, rules and links stay as they were, during and after,
# and no OpenVPN process is left; OpenVPN killed under the tunnel comes back with keep-alive. One server
# asks for a user and password; a certificate from another CA is refused with the reason shown.
# Usage: openvpn_netns_test.sh TARNVALE_CLI SING_BOX DEPLOYMENT_FILE
here=$(cd "$(dirname "$0")" && pwd)
source "$here/netns_lib.sh"
cli=$1
core=$2
deployment=$3

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for network namespaces"; exit 77; }
command -v openvpn >/dev/null || fail "openvpn is not installed (scripts/setup installs it)"
[ -x "$core" ] || { echo "SKIP: no sing-box at $core"; exit 77; }

client=tvoc$run_id server=tvos$run_id web=tvow$run_id
new_ns "$client"
new_ns "$server"
new_ns "$web"
veth_pair "$client" c0 192.168.77.2/24 "$server" s0 192.168.77.1/24
veth_pair "$server" s1 203.0.113.1/24 "$web" w0 203.0.113.10/24
ip -n "$client" route add default via 192.168.77.1
ip netns exec "$server" sysctl -qw net.ipv4.ip_forward=1
# The web namespace knows the way back to the VPN's addresses only.
ip -n "$web" route add 10.77.0.0/24 via 203.0.113.1
ip -n "$web" route add 10.78.0.0/24 via 203.0.113.1
start_web "$web" 203.0.113.10 8080 "$work/web.log"

# Without the VPN the web namespace is out of reach.
if ip netns exec "$client" curl -s --max-time 2 -o /dev/null http://203.0.113.10:8080/generate_204; then
  fail "the web namespace answers without the VPN"
fi

# ----- certificates, made for this run -----
pki=$work/pki
mkdir -p "$pki"
ca() { # ca NAME
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=$1" -keyout "$pki/$1.key" -out "$pki/$1.crt" 2>/dev/null
}
leaf() { # leaf CA NAME serverAuth|clientAuth
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=$2" \
    -keyout "$pki/$2.key" -out "$pki/$2.csr" 2>/dev/null
  printf 'extendedKeyUsage=%s\nkeyUsage=digitalSignature,keyAgreement\n' "$3" >"$pki/$2.ext"
  openssl x509 -req -in "$pki/$2.csr" -CA "$pki/$1.crt" -CAkey "$pki/$1.key" -CAcreateserial -days 2 \
    -extfile "$pki/$2.ext" -out "$pki/$2.crt" 2>/dev/null
}
ca ca
ca stranger
leaf ca server serverAuth
leaf ca client clientAuth
leaf stranger intruder clientAuth

# ----- two servers: certificates only, and certificates plus user and password -----
cat >"$pki/check-user.sh" <<'EOF'
#!/bin/sh
[ "$(sed -n 1p "$1")" = alice ] && [ "$(sed -n 2p "$1")" = s3cret ]
EOF
chmod 755 "$pki/check-user.sh"
server_conf() { # server_conf PORT SUBNET [extra lines]
  cat <<EOF
dev tun
proto udp
local 192.168.77.1
port $1
topology subnet
server $2 255.255.255.0
ca $pki/ca.crt
cert $pki/server.crt
key $pki/server.key
dh none
keepalive 10 60
push "redirect-gateway def1"
push "dhcp-option DNS 10.77.0.1"
push "route 198.51.100.0 255.255.255.0"
verb 3
${3:-}
EOF
}
server_conf 1194 10.77.0.0 "" >"$work/server-cert.conf"
server_conf 1195 10.78.0.0 "script-security 2
auth-user-pass-verify $pki/check-user.sh via-file
tmp-dir $work" >"$work/server-auth.conf"
for conf in server-cert server-auth; do
  ip netns exec "$server" openvpn --config "$work/$conf.conf" >"$work/$conf.log" 2>&1 &
  pids+=($!)
done
wait_for 20 grep -q "Initialization Sequence Completed" "$work/server-cert.log" ||
  fail "OpenVPN server did not start: $(tail -5 "$work/server-cert.log")"
wait_for 20 grep -q "Initialization Sequence Completed" "$work/server-auth.log" ||
  fail "OpenVPN server (user and password) did not start: $(tail -5 "$work/server-auth.log")"

profile() { # profile PORT CERT [extra lines]
  cat <<EOF
client
dev tun
proto udp
remote 192.168.77.1 $1
nobind
remote-cert-tls server
verb 3
<ca>
$(cat "$pki/ca.crt")
</ca>
<cert>
$(cat "$pki/$2.crt")
</cert>
<key>
$(cat "$pki/$2.key")
</key>
${3:-}
EOF
}
profile 1194 client >"$work/client.ovpn"
profile 1195 client "auth-user-pass" >"$work/auth.ovpn"
# The server turns it down without a word: the client learns it from the silence after the handshake,
# once its wait for the tunnel is over.
profile 1194 intruder >"$work/intruder.ovpn"
printf 'alice\ns3cret\n' >"$work/good-auth"
printf 'alice\nwrong\n' >"$work/bad-auth"
chmod 600 "$work/good-auth" "$work/bad-auth"

jq '.probeHttpsUrl = "http://203.0.113.10:8080/generate_204" | .probeHttpUrl = "http://203.0.113.10:8080/generate_204"' \
  "$deployment" >"$work/deployment.json"
mkdir -p "$work/home" "$work/tmp"
run_cli() { # run_cli INPUT OUTPUT ARGS... (in the background, in the client namespace)
  local in=$1 out=$2
  shift 2
  ip netns exec "$client" env HOME="$work/home" TMPDIR="$work/tmp" PATH="$(dirname "$core"):$PATH" \
    TARNVALE_DEPLOYMENT="$work/deployment.json" "$cli" "$@" <"$in" >"$out" 2>&1 &
  cli_pid=$!
}
no_openvpn_in_client() { [ -z "$(ip netns pids "$client")" ]; }
openvpn_pid() {
  local pid
  for pid in $(ip netns pids "$client"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = openvpn ] && echo "$pid"
  done
  return 0
}

before=$(net_snapshot "$client")
before_nolocal=$(net_snapshot_without_local "$client")

# ----- a connect that works, with and without user and password -----
connect_case() { # connect_case NAME PROFILE [--ovpn-auth FILE]
  local name=$1 prof=$2
  shift 2
  echo "case: $name"
  : >"$work/web.log"
  run_cli "$prof" "$work/$name.out" connect --link - "$@"
  wait_for 60 grep -qs "^local proxy 127.0.0.1:" "$work/$name.out" ||
    { kill -INT "$cli_pid" 2>/dev/null || true; fail "$name: no connect: $(tail -20 "$work/$name.out")"; }
  local port
  port=$(sed -n 's/^local proxy 127.0.0.1:\([0-9]*\)$/\1/p' "$work/$name.out")
  [ "$(net_snapshot_without_local "$client")" = "$before_nolocal" ] ||
    fail "$name: routes or rules changed while connected: $(diff <(echo "$before_nolocal") <(net_snapshot_without_local "$client"))"
  local size
  size=$(ip netns exec "$client" curl -s --max-time 20 --proxy "http://127.0.0.1:$port" -o /dev/null \
    -w '%{size_download}' "http://203.0.113.10:8080/payload?n=4194304") || fail "$name: download failed"
  [ "$size" = 4194304 ] || fail "$name: downloaded $size bytes"
  # The web namespace saw the download come from an address of the VPN.
  grep -Eq '^10\.7[78]\.0\.[0-9]+ /payload' "$work/web.log" || fail "$name: download did not cross the VPN"
  if [ "$name" = certificate ]; then
    # OpenVPN killed under a running tunnel: the core goes with it and keep-alive brings both back.
    local first
    first=$(openvpn_pid)
    [ -n "$first" ] || fail "$name: no OpenVPN process"
    kill -KILL "$first"
    back() {
      local now
      now=$(openvpn_pid)
      [ -n "$now" ] && [ "$now" != "$first" ] && ip netns exec "$client" curl -s --max-time 5 \
        --proxy "http://127.0.0.1:$port" -o /dev/null http://203.0.113.10:8080/generate_204
    }
    wait_for 60 back || { kill -INT "$cli_pid" 2>/dev/null || true; fail "$name: no tunnel after OpenVPN was killed: $(tail -5 "$work/$name.out")"; }
  fi
  kill -INT "$cli_pid"
  wait_for 20 bash -c "! kill -0 $cli_pid 2>/dev/null" || fail "$name: client did not stop after SIGINT"
  wait "$cli_pid" || fail "$name: client exited with $?"
  wait_for 10 no_openvpn_in_client || fail "$name: processes left: $(ip netns pids "$client")"
  [ "$(net_snapshot "$client")" = "$before" ] ||
    fail "$name: routes, rules or links differ after disconnect: $(diff <(echo "$before") <(net_snapshot "$client"))"
  [ -z "$(ls "$work/tmp")" ] || fail "$name: run folder left: $(ls "$work/tmp")"
}

connect_case certificate "$work/client.ovpn"
connect_case user-and-password "$work/auth.ovpn" --ovpn-auth "$work/good-auth"

# ----- refusals: a clear reason, exit 2, nothing left -----
refusal_case() { # refusal_case NAME PROFILE PATTERN [args]
  local name=$1 prof=$2 pattern=$3
  shift 3
  echo "case: $name"
  run_cli "$prof" "$work/$name.out" connect --link - "$@"
  local rc=0
  wait_for 60 bash -c "! kill -0 $cli_pid 2>/dev/null" || { kill -INT "$cli_pid" 2>/dev/null || true; fail "$name: still running"; }
  wait "$cli_pid" || rc=$?
  [ "$rc" -eq 2 ] || fail "$name: exit $rc: $(tail -5 "$work/$name.out")"
  grep -Eq "$pattern" "$work/$name.out" || fail "$name: reason not shown: $(tail -5 "$work/$name.out")"
  wait_for 10 no_openvpn_in_client || fail "$name: processes left"
  [ "$(net_snapshot "$client")" = "$before" ] || fail "$name: routes, rules or links differ"
  [ -z "$(ls "$work/tmp")" ] || fail "$name: run folder left"
  [ ! -e "$work/home/.tarnvale/openvpn_journal.json" ] || fail "$name: journal left"
}
refusal_case certificate-from-another-ca "$work/intruder.ovpn" "connect: OpenVPN .*证书"
refusal_case wrong-password "$work/auth.ovpn" "connect: OpenVPN 用户名或密码被服务器拒绝" --ovpn-auth "$work/bad-auth"
refusal_case no-credentials "$work/auth.ovpn" "connect: 该 OpenVPN 线路需要用户名和密码"

echo "PASS"
