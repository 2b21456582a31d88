#!/usr/bin/env bash
# The self-update on the real tarball: cpack's Linux tarball is unpacked as an installation, the local
# backend serves the same tarball as a newer signed release, and the installed tarnvale-cli replaces the
# installation. The running client of that installation is ended, the new client starts and confirms,
# the old folder stays beside as "-previous", and the exit code is 0 only then.
set -euo pipefail
build=${1:?usage: update_package_test.sh BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnvale-update-package-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "update_package_test: $*" >&2; exit 1; }
# Bounded wait for a condition (15 s).
wait_for() { for _ in $(seq 150); do eval "$1" && return 0; sleep 0.1; done; return 1; }

(cd "$build" && cpack -G TGZ -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
tarball="$work/out/Tarnvale-Linux-x64.tar.gz"
[ -f "$tarball" ] || fail "no Tarnvale-Linux-x64.tar.gz"
install="$work/opt/tarnvale"
mkdir -p "$install" "$work/packages"
tar xzf "$tarball" -C "$install"
echo old >"$install/old-marker"
cp "$tarball" "$work/packages/"

"$build/tarnvale-devserver" --port 0 --data "$build/demo_data.json" --packages "$work/packages" \
  --public-key-out "$work/key" >"$work/devserver.out" 2>"$work/devserver.log" &
pids+=($!)
wait_for '[ -s "$work/devserver.out" ]' || fail "the local backend did not start"
port=$(head -1 "$work/devserver.out")
jq --arg base "http://127.0.0.1:$port" --arg key "$(cat "$work/key")" \
  '.apiBase = $base | .releaseFeedUrl = ($base + "/releases/latest") | .updatePublicKey = $key' \
  "$install/tarnvale.json" >"$work/deployment.json"

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen

# The client of this installation, running while the update comes.
"$install/tarnvale_client" --deployment "$work/deployment.json" >"$work/old.out" 2>"$work/old.err" &
old=$!
pids+=("$old")
wait_for '[ -S "$work/runtime/tarnvale_client.sock" ]' || fail "the installed client did not start"

set +e
"$install/tarnvale-cli" --deployment "$work/deployment.json" update --install --confirm-within 60 \
  >"$work/update.out" 2>"$work/update.err"
status=$?
set -e
[ "$status" = 0 ] || { cat "$work/update.err" >&2; fail "update --install exited with $status"; }
new=$(jq -r .clientPid "$work/update.out")
pids+=("$new")
[ "$(jq -r .installed "$work/update.out")" = 1.4.1 ] || fail "unexpected answer: $(cat "$work/update.out")"

wait_for '! kill -0 "$old" 2>/dev/null' || fail "the old client of the installation was not ended"
kill -0 "$new" 2>/dev/null || fail "the new client is not running"
[ "$(readlink "/proc/$new/exe")" = "$(readlink -f "$install")/tarnvale_client" ] ||
  fail "the running client is not the installed one: $(readlink "/proc/$new/exe")"
[ ! -e "$install/old-marker" ] || fail "the installation still holds the old files"
[ -f "$install-previous/old-marker" ] || fail "the previous version was not kept"
[ ! -e "$install-incoming" ] || fail "the incoming folder was left behind"
for file in tarnvale_client tarnvale-cli libapp.so tarnvale.json; do
  [ -e "$install/$file" ] || fail "the new installation lacks $file"
done

kill -TERM "$new"
wait_for '! kill -0 "$new" 2>/dev/null' || fail "the new client did not quit on SIGTERM"
echo "update_package_test: installed over a running client from the real tarball; new client confirmed"
