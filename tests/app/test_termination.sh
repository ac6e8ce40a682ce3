#!/usr/bin/env bash
# The real program, started from a folder of its own on a fresh database, ended by SIGTERM (a
# plain kill, as at logout) and by SIGINT (Ctrl+C) while it waits at the login: it ends cleanly at
# once, and the database opens in another process right after (the engine's lock is free).
set -euo pipefail
source "$(dirname "$0")/../shell/holds_file.sh"
program_bin=$1 tool=$2
tmp=$(mktemp -d)
program=""
cleanup() {
  [ -n "$program" ] && kill -KILL "$program" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
cp "$program_bin" "$tmp/dorvika"
db=$tmp/DORVIKA.FDB
"$tool" create "$db" >/dev/null
echo "$db" >"$tmp/database.txt"
export QT_QPA_PLATFORM=offscreen

for signal in TERM INT; do
  "$tmp/dorvika" >"$tmp/program.out" 2>&1 &
  program=$!
  wait_until_held "$program" "$db" || { echo "the program did not open $db"; cat "$tmp/program.out"; exit 1; }
  sleep 1
  kill -"$signal" "$program"
  for _ in $(seq 1 300); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program" 2>/dev/null; then
    echo "SIG$signal did not end the program in 30 s"
    exit 1
  fi
  rc=0
  wait "$program" || rc=$?
  program=""
  [ "$rc" -eq 0 ] || { echo "SIG$signal: exit code $rc"; cat "$tmp/program.out"; exit 1; }
  checked=$(timeout 60 "$tool" check "$db" || true)
  grep -q "Veritabanı tam" <<<"$checked" || { echo "the database did not open after SIG$signal"; exit 1; }
done
echo "ok"
