#!/bin/sh
# Runs a command with a private session bus and an unlocked keyring of its own, in a home folder that is
# removed afterwards. The daemon creates the login collection a moment after it unlocks: the command
# starts once the collection answers (within a bound), not after a guessed pause.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  dbus-run-session -- sh -c '
    printf unlock | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.secrets \
        /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
        string:org.freedesktop.Secret.Collection string:Locked >/dev/null 2>&1; do
      tries=$((tries + 1))
      if [ "$tries" -ge 200 ]; then echo "with_keyring: the login collection did not appear" >&2; exit 1; fi
      sleep 0.05
    done
    exec "$@"' sh "$@"
