#!/usr/bin/env bash
# Runs the keychain tests against a real Secret Service, each case on a private session bus in a temporary
# HOME: gnome-keyring-daemon unlocked by a password on stdin, the same keyring locked, and a service that never
# answers (the test plays it). Exits 77 (skipped), saying why, only when the bus or the daemon will not start.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
skip() { echo "skipped: $*"; exit 77; }

if [ "${1:-}" = --inside ]; then
  mode="$2"
  binary="$3"
  home="$4"
  export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
  export XDG_RUNTIME_DIR="$home/run"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  owner() {
    for _ in $(seq 1 100); do
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && return 0
      sleep 0.05
    done
    return 1
  }
  password="keyring-test-$$"
  case "$mode" in
    unlocked)
      printf '%s' "$password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 77
      owner || exit 77
      ;;
    locked)
      # Made unlocked once so the login keyring exists, then served again without its password.
      printf '%s' "$password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 77
      owner || exit 77
      gnome-keyring-daemon --replace --daemonize --components=secrets >/dev/null 2>&1 || exit 77
      owner || exit 77
      ;;
  esac
  TENVORA_TEST_KEYRING="$mode" exec "$binary" --gtest_filter="Keychain${mode^}.*"
fi

command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (package dbus-bin)"
command -v gnome-keyring-daemon >/dev/null || skip "gnome-keyring-daemon is not installed (package gnome-keyring)"
dbus-run-session -- true >/dev/null 2>&1 || skip "dbus-run-session cannot start a session bus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
binary="$1"
for mode in unlocked locked silent; do
  mkdir -p "$work/$mode"
  echo "== $mode keyring"
  dbus-run-session -- "$here/run_with_keyring.sh" --inside "$mode" "$binary" "$work/$mode"
  rc=$?
  [ $rc -eq 77 ] && skip "the session bus or the keyring daemon would not start for the $mode case"
  [ $rc -eq 0 ] || exit $rc
done
