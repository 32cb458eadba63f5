#!/usr/bin/env bash
# Starts the stand-in with the demo account on a free port and signs the demo account in with curl; twice on
# one data folder, which must print the same password both times. The stand-in's own connection file names it
# while it runs and is gone once it stops; two stand-ins started without a port both listen.
set -euo pipefail
server="$1"
data="$(mktemp -d)"
pid=
others=()
trap 'kill $pid "${others[@]}" 2>/dev/null; rm -rf "$data"' EXIT

# Starts the server on the folder, signs in with what it prints and stops it; sets $password.
start_and_sign_in() {
  local out="$data/out-$1.txt"
  "$server" --port 0 --data "$data/db" --seed-demo >"$out" 2>"$data/err-$1.txt" &
  pid=$!
  for _ in $(seq 1 200); do
    grep -q '^demo password: ' "$out" && break
    sleep 0.05
  done
  local url key email
  url=$(sed -n 's/^listening on //p' "$out")
  key=$(sed -n 's/^anon key: //p' "$out")
  email=$(sed -n 's/^demo email: //p' "$out")
  password=$(sed -n 's/^demo password: //p' "$out")
  [ -n "$url" ] && [ -n "$key" ] && [ -n "$email" ] && [ -n "$password" ] || { echo "missing start lines"; cat "$out"; exit 1; }
  local answer wrong
  answer=$(curl -s -X POST "$url/auth/v1/token?grant_type=password" -H "apikey: $key" -H 'Content-Type: application/json' \
    -d "{\"email\":\"$email\",\"password\":\"$password\"}")
  echo "$answer" | grep -q '"access_token"' || { echo "sign-in failed: $answer"; exit 1; }
  wrong=$(curl -s -X POST "$url/auth/v1/token?grant_type=password" -H "apikey: $key" -H 'Content-Type: application/json' \
    -d "{\"email\":\"$email\",\"password\":\"not-$password\"}")
  echo "$wrong" | grep -q 'invalid_credentials' || { echo "wrong password accepted: $wrong"; exit 1; }
  local connection="$data/db/connection"
  [ "$(stat -c %a "$connection" 2>/dev/null)" = 600 ] || { echo "no owner-only connection file"; exit 1; }
  [ "$(cat "$connection")" = "$(printf 'pid=%s\nurl=%s\nanon_key=%s' "$pid" "$url" "$key")" ] ||
    { echo "the connection file names another stand-in:"; cat "$connection"; exit 1; }
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  [ ! -e "$connection" ] || { echo "the connection file outlived its stand-in"; exit 1; }
}

start_and_sign_in 1
first="$password"
start_and_sign_in 2
[ "$password" = "$first" ] || { echo "the second start printed another password"; exit 1; }
mode=$(stat -c %a "$data/db/demo-password")
[ "$mode" = 600 ] || { echo "demo password file has mode $mode"; exit 1; }

# Without --port: 54321, or a free port when it is taken (by the first of these or by another program).
urls=()
for name in a b; do
  "$server" --data "$data/$name" >"$data/$name.txt" 2>&1 &
  others+=($!)
  for _ in $(seq 1 200); do
    grep -q '^listening on ' "$data/$name.txt" && break
    sleep 0.05
  done
  url=$(sed -n 's/^listening on //p' "$data/$name.txt")
  [ -n "$url" ] || { echo "a stand-in without --port did not listen:"; cat "$data/$name.txt"; exit 1; }
  urls+=("$url")
done
[ "${urls[0]}" != "${urls[1]}" ] || { echo "two stand-ins on one address"; exit 1; }
echo "demo sign-in ok, same password twice; stand-ins on ${urls[*]}"
