# Shared pieces of the network-namespace tests: names unique to this run, cleanup on every exit, a
# bounded wait, and snapshots of a namespace's routes, rules and links.
# Sourced by the test scripts; they set "names" (namespaces to remove) and "work" (a scratch folder).

set -euo pipefail

run_id=$$
names=()
pids=()
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnvale_netns_XXXXXX")

cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  local ns
  for ns in "${names[@]}"; do
    # Every process of the namespace goes with it.
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: polls until the command succeeds, or fails the test when time runs out.
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

new_ns() {
  ip netns add "$1"
  names+=("$1")
  ip -n "$1" link set lo up
}

# veth between two namespaces: veth_pair NS1 DEV1 ADDR1 NS2 DEV2 ADDR2
veth_pair() {
  ip link add "$2" netns "$1" type veth peer name "$5" netns "$4"
  ip -n "$1" addr add "$3" dev "$2"
  ip -n "$4" addr add "$6" dev "$5"
  ip -n "$1" link set "$2" up
  ip -n "$4" link set "$5" up
}

# Routes of every table, rules and links of a namespace (link counters and states left out).
net_snapshot() {
  {
    ip -n "$1" -4 route show table all
    ip -n "$1" -6 route show table all
    ip -n "$1" -4 rule show
    ip -n "$1" -6 rule show
    ip -n "$1" -o link show | sed -E 's/^[0-9]+: //; s/ qlen [0-9]+//' | awk '{print $1, $2}'
  } 2>&1
}

# The same without the kernel's local table, which holds a tunnel device's own address while it is up.
net_snapshot_without_local() {
  {
    ip -n "$1" -4 route show table all | grep -v ' table local ' || true
    ip -n "$1" -6 route show table all | grep -v ' table local ' || true
    ip -n "$1" -4 rule show
    ip -n "$1" -6 rule show
  } 2>&1
}

# A web server in a namespace: "/generate_204" answers 204, "/payload" sends N bytes, and each request's
# client address is appended to a log.
start_web() {
  local ns=$1 addr=$2 port=$3 log=$4
  ip netns exec "$ns" python3 -c '
import http.server, sys
addr, port, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        with open(log, "a") as f:
            f.write(self.client_address[0] + " " + self.path + "\n")
        if self.path.startswith("/payload"):
            n = int(self.path.split("=")[1]) if "=" in self.path else 4 << 20
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            chunk = b"x" * 65536
            while n > 0:
                self.wfile.write(chunk[: min(n, len(chunk))])
                n -= len(chunk)
        else:
            self.send_response(204)
            self.send_header("Content-Length", "0")
            self.end_headers()
    def log_message(self, *a):
        pass
http.server.ThreadingHTTPServer((addr, port), H).serve_forever()
' "$addr" "$port" "$log" &
  pids+=($!)
  wait_for 10 ip netns exec "$ns" bash -c "exec 3<>/dev/tcp/$addr/$port" 2>/dev/null ||
    fail "web server on $addr:$port did not start"
}
