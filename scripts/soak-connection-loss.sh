#!/usr/bin/env bash
# The soak of lost connections, not part of the default run: four workstations (processes of
# the models' test program) save learners, read the list and book lessons on one database on a
# Firebird server of its own (scripts/ci-firebird-server.sh), while every program connection is
# ended from outside every LENZORA_SOAK_END_EVERY seconds (30), for LENZORA_SOAK_MINUTES (20).
# Prints each workstation's figures and fails when an action took longer than its bound (30 s),
# a workstation hung (not done two minutes after the end), a learner or lesson that a
# workstation was told is stored is missing, a row names a row that is not there (checked
# afterwards under every foreign key of the schema, each of which must be in the database), or
# lock rows of plan saves (PLANUNGSSPERRE) outlive the saves that took them.
#   scripts/soak-connection-loss.sh            uses the build in ./build (scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${LENZORA_SOAK_MINUTES:-20}
every=${LENZORA_SOAK_END_EVERY:-30}
program=build/Tests/Models/ModelsTests
# the tests' empty database of the current schema (the digest of its last version)
digest=$(sed -n 's/^ *{ *[0-9]*, *"\([0-9a-f]*\)" *},.*/\1/p' Source/Database/u_Schema.h | tail -1)
template="build/test-template/Daten-$digest-async.fdb"
if [ ! -x "$program" ] || [ -z "$digest" ] || [ ! -f "$template" ]; then
  echo "soak: build the tests and run them once first (scripts/build.sh, scripts/test.sh)" >&2
  exit 1
fi

if [ -z "${LENZORA_TEST_FB_SERVER:-}" ]; then
  exec bash scripts/ci-firebird-server.sh bash "$0" "$@"
fi

database="$LENZORA_TEST_FB_SERVER_DATA/soak.fdb"
cp "$template" "$database"
chmod 0660 "$database"
log=$(mktemp -d /tmp/lenzora-soak.XXXXXX)
pids=()
for n in 1 2 3 4; do
  LENZORA_SOAK_DATABASE="$LENZORA_TEST_FB_SERVER:$database" LENZORA_SOAK_WORKSTATION="Platz$n" \
    LENZORA_SOAK_MINUTES="$minutes" QT_QPA_PLATFORM=offscreen \
    "$program" --gtest_also_run_disabled_tests \
    --gtest_filter='ConnectionLoss.DISABLED_SoakWorkstation/FirebirdServer' >"$log/Platz$n.log" 2>&1 &
  pids+=($!)
done

# every program connection ended, as an administrator ends them
ends=0
deadline=$((SECONDS + minutes * 60))
while [ $SECONDS -lt $deadline ]; do
  sleep "$every"
  echo "delete from MON\$ATTACHMENTS where MON\$ATTACHMENT_ID <> CURRENT_CONNECTION and MON\$SYSTEM_FLAG = 0;" |
    isql-fb -q "$LENZORA_TEST_FB_SERVER:$database" >/dev/null 2>&1 && ends=$((ends + 1))
done

status=0
hung=0
for i in "${!pids[@]}"; do
  pid=${pids[$i]}
  for _ in $(seq 120); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "soak: Platz$((i + 1)) hangs" >&2
    kill -9 "$pid"
    hung=$((hung + 1))
    status=1
  fi
  wait "$pid" || status=1
done
echo "soak: $minutes min, $ends times every connection ended (every $every s), $hung workstations hung"
grep -h '^SOAK ' "$log"/*.log || true

# every foreign key of the database: the rows whose name finds no row
isql-fb -q "$LENZORA_TEST_FB_SERVER:$database" >"$log/names.txt" 2>&1 <<'SQL' || true
set list on;
set term ^;
execute block returns (KEYS integer, NAMES_OF_NOTHING integer) as
  declare naming varchar(63);
  declare col varchar(63);
  declare named varchar(63);
  declare keycol varchar(63);
  declare n integer;
begin
  KEYS = 0;
  NAMES_OF_NOTHING = 0;
  for select trim(f.RDB$RELATION_NAME), trim(fs.RDB$FIELD_NAME), trim(p.RDB$RELATION_NAME),
             trim(ps.RDB$FIELD_NAME)
      from RDB$RELATION_CONSTRAINTS f
      join RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = f.RDB$CONSTRAINT_NAME
      join RDB$RELATION_CONSTRAINTS p on p.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ
      join RDB$INDEX_SEGMENTS fs on fs.RDB$INDEX_NAME = f.RDB$INDEX_NAME
      join RDB$INDEX_SEGMENTS ps on ps.RDB$INDEX_NAME = p.RDB$INDEX_NAME
        and ps.RDB$FIELD_POSITION = fs.RDB$FIELD_POSITION
      where f.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'
      into :naming, :col, :named, :keycol
  do begin
    execute statement 'select count(*) from "' || naming || '" x where x."' || col || '" is not null '
      || 'and not exists (select 1 from "' || named || '" y where y."' || keycol || '" = x."' || col || '")'
      into :n;
    KEYS = KEYS + 1;
    NAMES_OF_NOTHING = NAMES_OF_NOTHING + n;
  end
  suspend;
end^
SQL
declared=$(cat Source/Database/*.sql | grep -c 'FOREIGN KEY')
keys=$(awk '$1 == "KEYS" { print $2 }' "$log/names.txt")
nothing=$(awk '$1 == "NAMES_OF_NOTHING" { print $2 }' "$log/names.txt")
echo "soak: ${keys:-?} of $declared foreign keys checked, ${nothing:-?} names of rows that are not there"
if [ "${keys:-}" != "$declared" ] || [ "${nothing:-}" != 0 ]; then
  echo "soak: the names were not all found ($log/names.txt)" >&2
  status=1
fi
# every save has ended: the lock rows it took went with it
locks=$(printf 'set list on;\nselect count(*) as LOCK_ROWS from PLANUNGSSPERRE;\n' |
  isql-fb -q "$LENZORA_TEST_FB_SERVER:$database" 2>&1 | awk '$1 == "LOCK_ROWS" { print $2 }')
echo "soak: ${locks:-?} lock rows of plan saves left"
if [ "${locks:-}" != 0 ]; then
  echo "soak: lock rows of plan saves are left behind" >&2
  status=1
fi
if [ $status -ne 0 ]; then
  echo "soak: failed; the workstations' output is in $log" >&2
  grep -h -B2 -A8 'Failure' "$log"/*.log >&2 || true
fi
exit $status
