#!/usr/bin/env bash
# Starts a Firebird 3 server of its own on 127.0.0.1, runs the tests that need a server against it
# and stops the server again, also when a test fails.
#
#   scripts/ci-firebird-server.sh                 runs the tests named FirebirdServer in ./build
#   scripts/ci-firebird-server.sh COMMAND ARGS    runs COMMAND instead, with the server's address in
#                                                 LENZORA_TEST_FB_SERVER (host/port) and its database
#                                                 folder in LENZORA_TEST_FB_SERVER_DATA
#
# The server gets its own lock folder: trace and monitor files that embedded connections of
# another user leave in the default one make the server refuse logins. It logs in as the
# installation's SYSDBA (/etc/firebird/3.0/SYSDBA.password), handed to the tests through the
# client library's ISC_USER and ISC_PASSWORD, never printed.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
server=/usr/sbin/firebird
if [ ! -x "$server" ]; then
  echo "ci-firebird-server: $server is missing (package firebird3.0-server, scripts/install-deps.sh)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/lenzora-fbserver.XXXXXX)
lock="$work/lock"
data="$work/data"
pid=""
stop() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    $sudo kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && $sudo kill -9 "$pid" 2>/dev/null || true
  fi
  $sudo rm -rf "$work"
}
trap stop EXIT

chmod 0755 "$work"
$sudo install -d -m 0770 -o firebird -g firebird "$lock"
# the tests (this user) copy databases in, the server (group firebird) writes them
$sudo install -d -m 2770 -o "$(id -un)" -g firebird "$data"

ISC_USER=$($sudo sed -n 's/^ISC_USER=//p' /etc/firebird/3.0/SYSDBA.password)
ISC_PASSWORD=$($sudo sed -n 's/^ISC_PASSWORD=//p' /etc/firebird/3.0/SYSDBA.password)
export ISC_USER ISC_PASSWORD
# The package writes the password file but leaves it out of step with the security database when
# it cannot start its service (containers): bring the database in step with the file. The
# password goes through standard input, never the command line.
printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "${ISC_PASSWORD//\'/\'\'}" |
  $sudo runuser -u firebird -- env FIREBIRD_LOCK="$lock" isql-fb -q -user SYSDBA \
    /var/lib/firebird/3.0/system/security3.fdb >/dev/null

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# the shell writes its process id and becomes the server, so that exactly it is stopped
$sudo runuser -u firebird -- env FIREBIRD_LOCK="$lock" sh -c 'echo $$ >"$1/server.pid"; exec "$2" -p "$3" -el "$1"' \
  sh "$lock" "$server" "$port" >"$work/server.log" 2>&1 &
starter=$!
for _ in $(seq 100); do
  [ -z "$pid" ] && pid=$($sudo cat "$lock/server.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 "$starter" 2>/dev/null; then
    echo "ci-firebird-server: the server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$pid" ] || ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "ci-firebird-server: the server does not answer on 127.0.0.1/$port" >&2
  exit 1
fi

export LENZORA_TEST_FB_SERVER="127.0.0.1/$port"
export LENZORA_TEST_FB_SERVER_DATA="$data"
echo "ci-firebird-server: Firebird server on 127.0.0.1/$port (process $pid), databases in $data"

if [ $# -gt 0 ]; then
  "$@"
else
  (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 300 -L '^single$' \
    -R FirebirdServer)
fi
