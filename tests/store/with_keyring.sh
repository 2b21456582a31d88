#!/bin/sh
# Runs a command with a private session bus and an unlocked keyring of its own, in a home folder that is
# removed afterwards. The daemon takes its bus name and creates the login collection a moment after it
# unlocks: the command starts once both are there (each within a bound), not after a guessed pause. The
# name is asked of the bus itself, which does not start a second daemon the way a call to the name would.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  dbus-run-session -- sh -c '
    printf unlock | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    wait_for() {
      tries=0
      until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -ge 200 ]; then echo "with_keyring: the keyring did not come up" >&2; exit 1; fi
        sleep 0.05
      done
    }
    owned() {
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q "boolean true"
    }
    login_collection() {
      dbus-send --session --print-reply --dest=org.freedesktop.secrets \
        /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
        string:org.freedesktop.Secret.Collection string:Locked
    }
    wait_for owned
    wait_for login_collection
    exec "$@"' sh "$@"
