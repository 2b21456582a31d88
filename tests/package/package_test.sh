#!/usr/bin/env bash
# Builds the Linux tarball and the Debian package from a finished build, installs the tarball into a
# temporary prefix and starts the installed client offscreen: it must find its app module beside itself,
# load the shell without QML errors, and quit cleanly on SIGTERM.
set -euo pipefail
build=${1:?usage: package_test.sh BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnvale-package-XXXXXX")
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill -KILL "$client_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

(cd "$build" && cpack -G "TGZ;DEB" -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
tarball="$work/out/Tarnvale-Linux-x64.tar.gz"
[ -f "$tarball" ] || fail "no Tarnvale-Linux-x64.tar.gz"
deb=$(ls "$work"/out/tarnvale_*_amd64.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no Debian package"
dpkg-deb -c "$deb" | grep './opt/tarnvale/tarnvale_client$' >/dev/null || fail "the Debian package lacks the client"

# The tarball is the installation folder itself: no leading folder, no absolute or parent paths.
if tar tzf "$tarball" | grep -E '^/|(^|/)\.\.(/|$)' >/dev/null; then fail "unsafe paths in the tarball"; fi
prefix="$work/prefix"
mkdir -p "$prefix"
tar xzf "$tarball" -C "$prefix"
for file in tarnvale_client tarnvale-cli libapp.so tarnvale.json tarnvale.desktop tarnvale.svg; do
  [ -e "$prefix/$file" ] || fail "the tarball lacks $file"
done
ldd "$prefix/tarnvale_client" | grep "libapp.so => $prefix/libapp.so" >/dev/null ||
  fail "the installed client does not load the app module beside it: $(ldd "$prefix/tarnvale_client" | grep libapp)"
"$prefix/tarnvale-cli" --help >/dev/null || fail "the installed tarnvale-cli does not run"

# A home and runtime folder of its own, so the run touches nothing of the user's.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
  "$prefix/tarnvale_client" >"$work/client.out" 2>"$work/client.err" &
client_pid=$!
sleep 3
kill -0 "$client_pid" 2>/dev/null || { cat "$work/client.err" >&2; fail "the installed client ended on its own"; }
if grep -E 'qrc:/.*(rror|is not a type|is not installed)|module ".*" is not installed' "$work/client.err" >&2; then
  fail "the installed client reported QML errors"
fi
kill -TERM "$client_pid"
status=""
for _ in $(seq 100); do
  if ! kill -0 "$client_pid" 2>/dev/null; then
    set +e; wait "$client_pid"; status=$?; set -e
    break
  fi
  sleep 0.1
done
client_pid_was=$client_pid
client_pid=""
[ -n "$status" ] || { client_pid=$client_pid_was; fail "the installed client did not quit within 10 s of SIGTERM"; }
[ "$status" = 0 ] || { cat "$work/client.err" >&2; fail "the installed client quit with status $status"; }
echo "package_test: tarball and Debian package built; installed client started offscreen and quit cleanly"
