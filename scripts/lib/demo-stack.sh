# Sourced by scripts/run and scripts/bench: starts the local backend and the loopback exit server of the
# demo, writes the demo deployment settings, and stops everything it started on exit.
# Needs: $build (build folder), $port (backend port). Sets: $run_dir, $settings, $demo_pids.

demo_pids=()
demo_cleanup() {
  trap - EXIT INT TERM
  for pid in "${demo_pids[@]}"; do [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${demo_pids[@]}"; do
    [ -n "$pid" ] || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  [ -n "${run_dir:-}" ] && rm -rf "$run_dir"
}

# Waits (bounded, 15 s) for a line matching $2 in file $1.
demo_wait_for() {
  for _ in $(seq 150); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

demo_stack_start() {
  local here_dir=$1
  for program in tarnvale-devserver tarnvale-demo-exit; do
    [ -x "$build/$program" ] || { echo "demo: $build/$program was not built" >&2; return 1; }
  done
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "demo: port $port is already in use; stop what listens there or pass --port N" >&2
    return 1
  fi
  run_dir=$(mktemp -d "${TMPDIR:-/tmp}/tarnvale-demo-XXXXXX")
  chmod 700 "$run_dir"
  trap demo_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  # A password made up for this run: the data file holds only its hash, the settings file (0600) the text.
  local password entry
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  entry=$(printf '%s\n' "$password" | "$build/tarnvale-devserver" --hash-password)
  jq --argjson pw "$entry" '.accounts[0].password = $pw' "$here_dir/tools/devserver/demo_data.json" \
    >"$run_dir/data.json"

  # The backend signs its update packages with a key made for this run; the client trusts that key.
  "$build/tarnvale-devserver" --listen "127.0.0.1:$port" --data "$run_dir/data.json" \
    --public-key-out "$run_dir/package-key" >"$run_dir/devserver.out" 2>"$run_dir/devserver.log" &
  demo_pids+=($!)
  if ! demo_wait_for "$run_dir/devserver.out" '^[0-9]'; then
    echo "demo: the local backend did not start:" >&2; cat "$run_dir/devserver.log" >&2; return 1
  fi

  "$build/tarnvale-demo-exit" --data "$run_dir/data.json" --dir "$run_dir/exit" \
    >"$run_dir/exit.out" 2>"$run_dir/exit.log" &
  demo_pids+=($!)
  if ! demo_wait_for "$run_dir/exit.out" '^READY'; then
    echo "demo: the demo exit server did not start:" >&2; cat "$run_dir/exit.log" >&2; return 1
  fi

  settings="$run_dir/tarnvale.json"
  "$build/tarnvale-demo-exit" --write-deployment "$settings.base" --base "$build/tarnvale.json" \
    --probe-url "http://probe.tarnvale.test:$port/generate_204" --api-base "http://127.0.0.1:$port"
  (umask 077; jq --arg pw "$password" --arg key "$(cat "$run_dir/package-key")" \
    '.defaultSignInPassword = $pw | .updatePublicKey = $key' "$settings.base" >"$settings")
  rm -f "$settings.base"
  echo "demo: local backend on http://127.0.0.1:$port, demo exit $(sed 's/^READY //' "$run_dir/exit.out")"
}
