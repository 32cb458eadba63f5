#!/usr/bin/env bash
# Starts the stand-in with the demo account on a free port and signs the demo account in with curl.
set -euo pipefail
server="$1"
data="$(mktemp -d)"
out="$data/out.txt"
"$server" --port 0 --data "$data/db" --seed-demo >"$out" 2>"$data/err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$data"' EXIT
for _ in $(seq 1 200); do
  grep -q '^demo password: ' "$out" && break
  sleep 0.05
done
url=$(sed -n 's/^listening on //p' "$out")
key=$(sed -n 's/^anon key: //p' "$out")
email=$(sed -n 's/^demo email: //p' "$out")
password=$(sed -n 's/^demo password: //p' "$out")
[ -n "$url" ] && [ -n "$key" ] && [ -n "$email" ] && [ -n "$password" ] || { echo "missing start lines"; cat "$out"; exit 1; }
answer=$(curl -s -X POST "$url/auth/v1/token?grant_type=password" -H "apikey: $key" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"password\":\"$password\"}")
echo "$answer" | grep -q '"access_token"' || { echo "sign-in failed: $answer"; exit 1; }
wrong=$(curl -s -X POST "$url/auth/v1/token?grant_type=password" -H "apikey: $key" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"password\":\"not-$password\"}")
echo "$wrong" | grep -q 'invalid_credentials' || { echo "wrong password accepted: $wrong"; exit 1; }
echo "demo sign-in ok"
