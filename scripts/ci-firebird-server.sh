#!/usr/bin/env bash
# Starts a Firebird 3 server of its own on 127.0.0.1, runs the tests that need a server against it
# and stops the server again, also when a test fails.
#
#   scripts/ci-firebird-server.sh                 runs the tests named FirebirdServer in ./build
#                                                 (LENZORA_BUILD_DIR names another build folder)
#   scripts/ci-firebird-server.sh COMMAND ARGS    runs COMMAND instead, with the server's address in
#                                                 LENZORA_TEST_FB_SERVER (host/port) and its database
#                                                 folder in LENZORA_TEST_FB_SERVER_DATA
#
# The script runs the tests itself, each case a process of its own, and checks after every case
# that the server still answers. When it has died, the script says so by name, with the engine's
# lines (Firebird's log) and the kernel's (a segmentation fault, where the kernel's log is
# readable), starts a new server and runs the remaining cases against that one: one death is one
# failure, and the run fails for it even when every case passed. The cases that end other
# connections, cut a network or stop processes (LENZORA_FB_SERVER_ALONE, a pattern of names) run
# one at a time after the others, which run LENZORA_FB_SERVER_JOBS at once (the processors, at
# most 4). LENZORA_FB_SERVER_KILL_AFTER=N kills the server once, after the N-th case, to see that
# a death is told and the cases after it still run. A case is stopped after
# LENZORA_FB_SERVER_TEST_TIMEOUT seconds (300). LENZORA_FB_SERVER_TESTS, a pattern, runs only the
# cases whose names it finds. After COMMAND the script checks the server once.
#
# The server has up to LENZORA_FB_SERVER_WAIT seconds (60) to answer on its port: a machine busy
# with builds can take many seconds to start it. When it does not answer in time, or stops, the
# script fails with the server's output and what it wrote to Firebird's log meanwhile.
# LENZORA_FB_SERVER_BIN names another server program, which keeps its own logins (the script's own
# test starts some that never answer, stop at once or only listen).
#
# The server gets its own lock folder: trace and monitor files that embedded connections of
# another user leave in the default one make the server refuse logins. It logs in as the
# installation's SYSDBA (/etc/firebird/3.0/SYSDBA.password), handed to the tests through the
# client library's ISC_USER and ISC_PASSWORD, never printed.
#
# Run as root, the server and the tests run in a network namespace of their own, where the
# kernel's detection of dead connections (TCP keepalive, which the server switches on for every
# connection, and the limit of retransmissions of data that is not acknowledged) is set as the
# README tells administrators to set it on a server: a connection whose workstation vanished is
# dropped, and its rows freed, within about two minutes. The rest of the machine keeps its
# settings. LENZORA_FB_SERVER_NETNS is set inside. There the tests also have a hosts file of
# their own, a copy of /etc/hosts put in its place in a mount namespace of the run's own and
# named in LENZORA_TEST_HOSTS, for names of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ] && [ -z "${LENZORA_FB_SERVER_NETNS:-}" ] && command -v unshare >/dev/null &&
  command -v ip >/dev/null; then
  exec env LENZORA_FB_SERVER_NETNS=1 unshare --net --mount -- bash "$0" "$@"
fi
if [ -n "${LENZORA_FB_SERVER_NETNS:-}" ]; then
  ip link set lo up
  echo 60 >/proc/sys/net/ipv4/tcp_keepalive_time
  echo 10 >/proc/sys/net/ipv4/tcp_keepalive_intvl
  echo 3 >/proc/sys/net/ipv4/tcp_keepalive_probes
  echo 8 >/proc/sys/net/ipv4/tcp_retries2
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
server=${LENZORA_FB_SERVER_BIN:-/usr/sbin/firebird}
wait_seconds=${LENZORA_FB_SERVER_WAIT:-60}
build_dir=${LENZORA_BUILD_DIR:-build}
cpus=$(nproc)
jobs=${LENZORA_FB_SERVER_JOBS:-$((cpus < 4 ? cpus : 4))}
test_timeout=${LENZORA_FB_SERVER_TEST_TIMEOUT:-300}
kill_after=${LENZORA_FB_SERVER_KILL_AFTER:-0}
# Ending every other connection of a database again and again (ConnectionLoss) has made the
# engine fall; its vanished workstation and frozen network also wait on the server for long, and
# the networks of NetworkPaths change the run's settings of the kernel and its hosts file.
alone=${LENZORA_FB_SERVER_ALONE:-^(ConnectionLoss|NetworkPaths)\.}
firebird_log=/var/log/firebird/firebird3.0.log
for setting in LENZORA_FB_SERVER_WAIT="$wait_seconds" LENZORA_FB_SERVER_JOBS="$jobs" \
  LENZORA_FB_SERVER_TEST_TIMEOUT="$test_timeout" LENZORA_FB_SERVER_KILL_AFTER="$kill_after"; do
  case ${setting#*=} in
    '' | *[!0-9]*)
      unit=""
      case ${setting%%=*} in *WAIT | *TIMEOUT) unit=" of seconds" ;; esac
      echo "ci-firebird-server: ${setting%%=*} is a number$unit, not \"${setting#*=}\"" >&2
      exit 1
      ;;
  esac
done
[ "$jobs" -gt 0 ] || jobs=1
if [ ! -x "$server" ]; then
  echo "ci-firebird-server: $server is missing (package firebird3.0-server, scripts/install-deps.sh)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/lenzora-fbserver.XXXXXX)
data="$work/data"
servers=0 # servers started so far; the current one's files are named with its number
pid=""
port=""
lock=""
stop_server() {
  [ -n "$pid" ] || pid=$($sudo cat "$lock/server.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && [ -d "/proc/$pid" ]; then
    $sudo kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
    [ -d "/proc/$pid" ] && $sudo kill -9 "$pid" 2>/dev/null || true
  fi
  pid=""
}
stop() {
  local status=$?
  # the cases still running are stopped with their runner (their process group)
  for job in $(jobs -p); do kill -- "-$job" 2>/dev/null || kill "$job" 2>/dev/null || true; done
  [ -z "$lock" ] || stop_server
  # servers that a case started for itself (LENZORA_TEST_FB_SERVER_OWN) and left running
  for own in "$data"/*/server.pid; do
    own=$($sudo cat "$own" 2>/dev/null || true)
    if [ -n "$own" ] && [ "$(cat "/proc/$own/comm" 2>/dev/null)" = firebird ]; then
      $sudo kill -9 "$own" 2>/dev/null || true
    fi
  done
  $sudo rm -rf "$work"
  exit $status
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

chmod 0755 "$work"
if [ -n "${LENZORA_FB_SERVER_NETNS:-}" ]; then
  cp /etc/hosts "$work/hosts"
  chmod 0644 "$work/hosts"
  mount --bind "$work/hosts" /etc/hosts
  export LENZORA_TEST_HOSTS="$work/hosts"
fi
# the tests (this user) copy databases in, the server (group firebird) writes them
$sudo install -d -m 2770 -o "$(id -un)" -g firebird "$data"

ISC_USER=$($sudo sed -n 's/^ISC_USER=//p' /etc/firebird/3.0/SYSDBA.password)
ISC_PASSWORD=$($sudo sed -n 's/^ISC_PASSWORD=//p' /etc/firebird/3.0/SYSDBA.password)
export ISC_USER ISC_PASSWORD
# The server gets a Firebird root folder of its own (FIREBIRD): the installation's files, its
# firebird.conf with a security database of its own, a copy of the installation's. Servers of
# other runs of this script then never meet in that database: a server holds it open, and another
# server (another lock folder) is refused it, and with it every login.
root="$work/root"
if [ -z "${LENZORA_FB_SERVER_BIN:-}" ]; then
  installation=/usr/lib/x86_64-linux-gnu/firebird/3.0
  [ -d "$installation" ] || installation=$(dirname "$(readlink -f /etc/firebird/3.0/firebird.conf)")
  $sudo install -d -m 0770 -o firebird -g firebird "$root" "$work/lock.users"
  for file in "$installation"/*; do
    case ${file##*/} in
      firebird.conf | databases.conf) ;;
      *) $sudo ln -s "$file" "$root/" ;;
    esac
  done
  {
    cat /etc/firebird/3.0/firebird.conf
    echo "SecurityDatabase = $root/security3.fdb"
  } | $sudo tee "$root/firebird.conf" >/dev/null
  printf 'security.db = %s/security3.fdb\n{\n\tRemoteAccess = false\n}\n' "$root" |
    $sudo tee "$root/databases.conf" >/dev/null
  $sudo install -m 0660 -o firebird -g firebird /var/lib/firebird/3.0/system/security3.fdb "$root/security3.fdb"
  # The package writes the password file but leaves it out of step with the security database when
  # it cannot start its service (containers): bring the copy in step with the file. The password
  # goes through standard input, never the command line.
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "${ISC_PASSWORD//\'/\'\'}" |
    $sudo runuser -u firebird -- env FIREBIRD="$root" FIREBIRD_LOCK="$work/lock.users" isql-fb -q -user SYSDBA \
      "$root/security3.fdb" >/dev/null
  # Another server of the same make, for the case that kills its server and starts it again
  # (LENZORA_TEST_FB_SERVER_OWN): "start PORT LOCKFOLDER" starts it in the background, its output
  # in LOCKFOLDER.log, with a Firebird folder of its own (LOCKFOLDER.root, made at its first start:
  # the security database is this server's); "kill LOCKFOLDER" kills it as a crash would end it.
  cat >"$work/own-server" <<OWN
#!/bin/sh
set -e
case \$1 in
  start)
    $sudo install -d -m 0770 -o firebird -g firebird "\$3"
    if [ ! -d "\$3.root" ]; then
      $sudo cp -a "$root" "\$3.root"
      $sudo sed -i "s|$root/security3.fdb|\$3.root/security3.fdb|" "\$3.root/firebird.conf" "\$3.root/databases.conf"
    fi
    $sudo runuser -u firebird -- env FIREBIRD="\$3.root" FIREBIRD_LOCK="\$3" \\
      sh -c 'echo \$\$ >"\$1/server.pid"; exec /usr/sbin/firebird -p "\$2" -el "\$1"' sh "\$3" "\$2" >"\$3.log" 2>&1 &
    ;;
  kill) $sudo kill -9 "\$($sudo cat "\$2/server.pid")" ;;
  *) exit 2 ;;
esac
OWN
  chmod 0755 "$work/own-server"
  export LENZORA_TEST_FB_SERVER_OWN="$work/own-server"
fi

# A free port below the range of outgoing connections' ports: one of those that takes the port
# between this choice and the server's start, and then lingers closed, keeps the server from
# listening for as long.
free_port() {
  python3 - <<'PY'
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
}
# milliseconds of the clock (bash's SECONDS counts whole seconds from an unknown fraction)
millis() { local t=${EPOCHREALTIME//[!0-9]/}; echo $((t / 1000)); }
# Whether the server takes up a connection on its port. A server so busy that its port does not
# take one up within 10 s is alive all the same: only a refusal or its process gone means dead.
answers() {
  [ -n "$pid" ] && [ -d "/proc/$pid" ] || return 1
  local status=0
  timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1"' sh "$port" 2>/dev/null || status=$?
  [ "$status" -eq 0 ] || { [ "$status" -eq 124 ] && [ "${1:-}" = busy_is_alive ]; }
}

# The kernel's log so far, to show only its lines written while the server ran.
kernel_lines() { $sudo dmesg 2>/dev/null || journalctl -k -q -o short-monotonic 2>/dev/null || true; }
# The server's output and its lines in Firebird's log since its start; with "kernel", the kernel's
# lines about a fault of the server since then.
tell_server_lines() {
  echo "ci-firebird-server: the server's output:" >&2
  cat "$work/server.$servers.log" >&2
  if [ -n "$($sudo find "$firebird_log" -size +"${log_start}c" 2>/dev/null)" ]; then
    echo "ci-firebird-server: $firebird_log since the server's start:" >&2
    $sudo tail -c +"$((log_start + 1))" "$firebird_log" >&2
  fi
  [ "${1:-}" = kernel ] || return 0
  local kernel
  kernel=$(kernel_lines | tail -n +"$((kernel_start + 1))" |
    grep -iE 'firebird|libEngine|segfault|general protection|trap|oom|killed process' || true)
  if [ -n "$kernel" ]; then
    echo "ci-firebird-server: the kernel's lines since the server's start (of every Firebird process):" >&2
    echo "$kernel" >&2
  elif [ -z "$(kernel_lines | head -1)" ]; then
    echo "ci-firebird-server: the kernel's log is not readable here" >&2
  else
    echo "ci-firebird-server: the kernel logged nothing about it" >&2
  fi
}
# Gives up with the reason, the server's output and its lines in Firebird's log since the start.
give_up() {
  echo "ci-firebird-server: $1" >&2
  tell_server_lines
  exit 1
}

# Starts a server on a free port, in a lock folder of its own (one that a server left in a crash
# is not used again), and waits until it answers.
start_server() {
  servers=$((servers + 1))
  lock="$work/lock.$servers"
  pid=""
  port=$(free_port)
  $sudo install -d -m 0770 -o firebird -g firebird "$lock"
  log_start=$($sudo stat -c %s "$firebird_log" 2>/dev/null || echo 0)
  kernel_start=$(kernel_lines | wc -l)
  # the shell writes its process id and becomes the server, so that exactly it is stopped
  local root_setting=""
  [ -n "${LENZORA_FB_SERVER_BIN:-}" ] || root_setting="FIREBIRD=$root"
  $sudo runuser -u firebird -- env $root_setting FIREBIRD_LOCK="$lock" sh -c 'echo $$ >"$1/server.pid"; exec "$2" -p "$3" -el "$1"' \
    sh "$lock" "$server" "$port" >"$work/server.$servers.log" 2>&1 &
  local starter=$! started
  started=$(millis)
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
}

deaths=()
# Whether the server still answers; when not, tells its death with what ran (the argument) and the
# lines of the engine and the kernel, and starts a new one.
check_server() {
  answers busy_is_alive && return 0
  deaths+=("$1")
  echo "ci-firebird-server: THE FIREBIRD SERVER DIED: process $pid on 127.0.0.1/$port no longer answers" \
    "after $1" >&2
  tell_server_lines kernel
  stop_server
  start_server
  return 1
}

start_server

if [ $# -gt 0 ]; then
  status=0
  "$@" || status=$?
  if ! answers busy_is_alive; then
    deaths+=("$*")
    echo "ci-firebird-server: THE FIREBIRD SERVER DIED: process $pid on 127.0.0.1/$port no longer answers" \
      "after $*" >&2
    tell_server_lines kernel
    [ "$status" -ne 0 ] || status=1
  fi
  exit $status
fi

# The cases: one line each, "alone" or "shared", the name, and the shell command that runs the case
# as ctest would (its folder, its environment), from ctest's own list.
cases="$work/cases"
(cd "$build_dir" && ctest --show-only=json-v1 -L '^single$' -R FirebirdServer -E '^CiFirebirdServerScript$') |
  ALONE="$alone" ONLY="${LENZORA_FB_SERVER_TESTS:-}" python3 -c '
import json, os, re, shlex, sys
alone, only = re.compile(os.environ["ALONE"]), re.compile(os.environ["ONLY"])
for test in json.load(sys.stdin)["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    name = test["name"].split("  # ")[0]
    if props.get("DISABLED") or not test.get("command") or not only.search(name):
        continue
    env = props.get("ENVIRONMENT", [])
    command = "cd %s && exec env %s %s" % (shlex.quote(props.get("WORKING_DIRECTORY", ".")),
        " ".join(shlex.quote(e) for e in env), " ".join(shlex.quote(c) for c in test["command"]))
    print("%s\t%s\t%s" % ("alone" if alone.search(name) else "shared", name, command))
' >"$cases"
total=$(wc -l <"$cases")
[ "$total" -gt 0 ] || { echo "ci-firebird-server: no tests named FirebirdServer in $build_dir" >&2; exit 1; }
echo "ci-firebird-server: $total cases, $(grep -c '^alone' "$cases" || true) of them one at a time" \
  "($alone), the others $jobs at once"

declare -A names=() started_at=() commands=()
passed=0
skipped=0
finished=0
failed=()
# Starts a case in the background, in a process group of its own, its output into a file.
launch() {
  local index=$1 name=$2 command=$3
  setsid timeout -k 10 "$test_timeout" bash -c "$command" >"$work/case.$index.log" 2>&1 &
  names[$!]="$index	$name"
  commands[$index]=$command
  started_at[$!]=$(millis)
}
# Waits for one case to end and tells its result. A failure is counted unless "beside_death" says
# that the server died under the case: such a case is run again (once) on the new server.
collect() {
  # polled: "wait -n" misses a case that ended before it was called
  local done="" status=0 job
  while [ -z "$done" ]; do
    for job in "${!names[@]}"; do
      kill -0 "$job" 2>/dev/null || { done=$job && break; }
    done
    [ -n "$done" ] || sleep 0.2
  done
  wait "$done" || status=$?
  local index=${names[$done]%%	*} name=${names[$done]#*	}
  local seconds log="$work/case.$index.log"
  seconds=$(awk -v ms=$(($(millis) - ${started_at[$done]})) 'BEGIN { printf "%.2f", ms / 1000 }')
  unset "names[$done]" "started_at[$done]"
  finished=$((finished + 1))
  last_index=$index last_name=$name last_status=$status
  if [ "$status" -eq 0 ] && grep -q '\[  SKIPPED \]' "$log"; then
    skipped=$((skipped + 1))
    echo "$finished skipped  $name ($seconds s)"
  elif [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    echo "$finished passed   $name ($seconds s)"
  else
    local why="exit code $status"
    [ "$status" -ne 124 ] || why="stopped after $test_timeout s"
    echo "$finished FAILED   $name ($seconds s, $why)"
    cat "$log"
    [ "${1:-}" = beside_death ] || failed+=("$name")
  fi
}
# After a case: kills the server when LENZORA_FB_SERVER_KILL_AFTER asks, and checks that it still
# answers. When it has died, the cases still running end first; the death is told, a new server
# starts, and the cases that failed since the death run once more on it, one at a time.
after_case() {
  if [ "$kill_after" -gt 0 ] && [ "$finished" -eq "$kill_after" ]; then
    echo "ci-firebird-server: killing the server (process $pid) after case $finished, as" \
      "LENZORA_FB_SERVER_KILL_AFTER asks"
    $sudo kill -9 "$pid" 2>/dev/null || true
    for _ in $(seq 50); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
  fi
  answers busy_is_alive && return 0
  local again=() running="" job
  [ "$last_status" -eq 0 ] || again+=("$last_index	$last_name")
  for job in "${!names[@]}"; do running+=", ${names[$job]#*	}"; done
  # a case that failed here has been counted: take it back, it runs again
  [ "$last_status" -eq 0 ] || unset 'failed[-1]'
  while [ ${#names[@]} -gt 0 ]; do
    collect beside_death
    [ "$last_status" -eq 0 ] || again+=("$last_index	$last_name")
  done
  check_server "$last_case_named${running:+ (running beside it: ${running#, })}" || true
  local entry
  for entry in "${again[@]}"; do
    echo "ci-firebird-server: running again on the new server: ${entry#*	}"
    launch "${entry%%	*}" "${entry#*	}" "${commands[${entry%%	*}]}"
    collect
    answers busy_is_alive || { check_server "${entry#*	}, run again" || true; }
  done
}

index=0
while IFS=$'\t' read -r kind name command; do
  index=$((index + 1))
  [ "$kind" = shared ] || continue
  while [ ${#names[@]} -ge "$jobs" ]; do
    collect
    last_case_named=$last_name
    after_case
  done
  launch "$index" "$name" "$command"
done <"$cases"
while [ ${#names[@]} -gt 0 ]; do
  collect
  last_case_named=$last_name
  after_case
done
index=0
while IFS=$'\t' read -r kind name command; do
  index=$((index + 1))
  [ "$kind" = alone ] || continue
  launch "$index" "$name" "$command"
  collect
  last_case_named=$last_name
  after_case
done <"$cases"

echo "ci-firebird-server: $passed passed, $skipped skipped, ${#failed[@]} failed of $total cases;" \
  "the server died ${#deaths[@]} time(s)"
for name in "${failed[@]}"; do echo "ci-firebird-server: failed: $name"; done
for death in "${deaths[@]}"; do echo "ci-firebird-server: the server died after $death"; done
[ ${#failed[@]} -eq 0 ] && [ ${#deaths[@]} -eq 0 ]
