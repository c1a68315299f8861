#!/usr/bin/env bash
# Starts a Firebird 3 server of its own on 127.0.0.1, runs the tests that need a server against it
# and stops the server again, also when a test fails.
#
#   scripts/ci-firebird-server.sh                 runs the tests named FirebirdServer in ./build
#   scripts/ci-firebird-server.sh COMMAND ARGS    runs COMMAND instead, with the server's address in
#                                                 LENZORA_TEST_FB_SERVER (host/port) and its database
#                                                 folder in LENZORA_TEST_FB_SERVER_DATA
#
# The server has up to LENZORA_FB_SERVER_WAIT seconds (60) to answer on its port: a machine busy
# with builds can take many seconds to start it. When it does not answer in time, or stops, the
# script fails with the server's output and what it wrote to Firebird's log meanwhile.
# LENZORA_FB_SERVER_BIN names another server program, which keeps its own logins (the script's own
# test starts one that never answers).
#
# The server gets its own lock folder: trace and monitor files that embedded connections of
# another user leave in the default one make the server refuse logins. It logs in as the
# installation's SYSDBA (/etc/firebird/3.0/SYSDBA.password), handed to the tests through the
# client library's ISC_USER and ISC_PASSWORD, never printed.
#
# Run as root, the server and the tests run in a network namespace of their own, where the
# kernel's detection of dead connections (TCP keepalive, which the server switches on for every
# connection) is set as the README tells administrators to set it on a server: a connection
# whose workstation vanished is dropped, and its rows freed, within 90 s. The rest of the machine
# keeps its settings. LENZORA_FB_SERVER_NETNS is set inside.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ] && [ -z "${LENZORA_FB_SERVER_NETNS:-}" ] && command -v unshare >/dev/null &&
  command -v ip >/dev/null; then
  exec env LENZORA_FB_SERVER_NETNS=1 unshare --net -- bash "$0" "$@"
fi
if [ -n "${LENZORA_FB_SERVER_NETNS:-}" ]; then
  ip link set lo up
  echo 60 >/proc/sys/net/ipv4/tcp_keepalive_time
  echo 10 >/proc/sys/net/ipv4/tcp_keepalive_intvl
  echo 3 >/proc/sys/net/ipv4/tcp_keepalive_probes
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
server=${LENZORA_FB_SERVER_BIN:-/usr/sbin/firebird}
wait_seconds=${LENZORA_FB_SERVER_WAIT:-60}
firebird_log=/var/log/firebird/firebird3.0.log
case $wait_seconds in
  '' | *[!0-9]*)
    echo "ci-firebird-server: LENZORA_FB_SERVER_WAIT is a number of seconds, not \"$wait_seconds\"" >&2
    exit 1
    ;;
esac
if [ ! -x "$server" ]; then
  echo "ci-firebird-server: $server is missing (package firebird3.0-server, scripts/install-deps.sh)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/lenzora-fbserver.XXXXXX)
lock="$work/lock"
data="$work/data"
pid=""
stop() {
  [ -n "$pid" ] || pid=$($sudo cat "$lock/server.pid" 2>/dev/null || true)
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
if [ -z "${LENZORA_FB_SERVER_BIN:-}" ]; then
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "${ISC_PASSWORD//\'/\'\'}" |
    $sudo runuser -u firebird -- env FIREBIRD_LOCK="$lock" isql-fb -q -user SYSDBA \
      /var/lib/firebird/3.0/system/security3.fdb >/dev/null
fi

# A free port below the range of outgoing connections' ports: one of those that takes the port
# between this choice and the server's start, and then lingers closed, keeps the server from
# listening for as long.
port=$(python3 - <<'PY'
import random, socket
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
for port in random.sample(range(10000, low), min(200, max(0, low - 10000))) + [0]:
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
        print(s.getsockname()[1])
        break
PY
)
log_start=$($sudo stat -c %s "$firebird_log" 2>/dev/null || echo 0)
# Gives up with the reason, the server's output and its lines in Firebird's log since the start.
give_up() {
  echo "ci-firebird-server: $1" >&2
  echo "ci-firebird-server: the server's output:" >&2
  cat "$work/server.log" >&2
  if [ -n "$($sudo find "$firebird_log" -size +"${log_start}c" 2>/dev/null)" ]; then
    echo "ci-firebird-server: $firebird_log since the start:" >&2
    $sudo tail -c +"$((log_start + 1))" "$firebird_log" >&2
  fi
  exit 1
}
# the shell writes its process id and becomes the server, so that exactly it is stopped
$sudo runuser -u firebird -- env FIREBIRD_LOCK="$lock" sh -c 'echo $$ >"$1/server.pid"; exec "$2" -p "$3" -el "$1"' \
  sh "$lock" "$server" "$port" >"$work/server.log" 2>&1 &
starter=$!
# milliseconds of the clock (bash's SECONDS counts whole seconds from an unknown fraction)
millis() { local t=${EPOCHREALTIME//[!0-9]/}; echo $((t / 1000)); }
started=$(millis)
answers() { [ -n "$pid" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
until answers; do
  [ -z "$pid" ] && pid=$($sudo cat "$lock/server.pid" 2>/dev/null || true)
  kill -0 "$starter" 2>/dev/null || give_up "the server stopped before it answered on 127.0.0.1/$port"
  [ $(($(millis) - started)) -lt $((wait_seconds * 1000)) ] ||
    give_up "the server does not answer on 127.0.0.1/$port after $wait_seconds s"
  sleep 0.1
done

export LENZORA_TEST_FB_SERVER="127.0.0.1/$port"
export LENZORA_TEST_FB_SERVER_DATA="$data"
echo "ci-firebird-server: Firebird server on 127.0.0.1/$port (process $pid, answered after $(($(millis) - started)) ms)," \
  "databases in $data"

if [ $# -gt 0 ]; then
  "$@"
else
  (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 300 -L '^single$' \
    -R FirebirdServer)
fi
