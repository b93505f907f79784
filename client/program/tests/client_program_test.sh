#!/usr/bin/env bash
# scripts/run.sh --client --stand-alone and --client under the offscreen
# platform: the client logs on by itself, its window comes up on the right
# road, and SIGTERM ends the run with 0 (with the server, in the connected
# case).  SIGTERM on the log-on form ends the run with 0 too.
#   client_program_test.sh <source top> <build folder> <rv_fixture_users>
set -euo pipefail
top=$1
build=$2
users_tool=$3
work=$(mktemp -d)
export RAVLEN_REGISTRY="$work/registry.ini" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export QT_QPA_PLATFORM=offscreen RV_NO_SETUP=1 RV_BUILD_DIR="$build"
# The client refuses to log on while another process has its program's file
# name: this run's client has a name of its own, whatever else runs here.
export RV_CLIENT_PROGRAM="$work/RVClientRunTest"
ln "$build/bin/RVClient" "$RV_CLIENT_PROGRAM" 2>/dev/null || cp "$build/bin/RVClient" "$RV_CLIENT_PROGRAM"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# True while the process runs (an ended one that is not waited for yet
# does not count).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Sends SIGTERM and waits for the end, at most 30 seconds: a client that
# does not end is killed and fails the test instead of hanging it.  The status in $status.
stop_and_wait() {
  kill -TERM "$1"
  for _ in $(seq 300); do running "$1" || break; sleep 0.1; done
  if running "$1"; then
    echo "FAIL: the client did not end on SIGTERM ($2)"
    kill -KILL "$1" # so that the exit trap's wait ends
    exit 1
  fi
  status=0
  wait "$1" || status=$?
}

# Starts run.sh with the given options, waits for the client's start line,
# stops the run with SIGTERM and checks that it ended with 0.
run_and_stop() {
  local expect=$1
  shift
  local out="$work/out.txt"
  bash "$top/scripts/run.sh" "$@" >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    grep -q "RVClient started" "$out" && break
    kill -0 "$pid" 2>/dev/null || { cat "$out"; echo "FAIL: the run ended early"; exit 1; }
    sleep 0.1
  done
  grep -q "RVClient started on .* ($expect)" "$out" || { cat "$out"; echo "FAIL: no $expect client"; exit 1; }
  local status
  stop_and_wait "$pid" "$expect"
  [ "$status" -eq 0 ] || { cat "$out"; echo "FAIL: ended with $status"; exit 1; }
  pid=
}

# True once the process catches SIGTERM: its stop handler is in place.
catches_term() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}

# A fresh stand-alone root: the client makes it and waits on its log-on form
# (the root has no account to log on with yet); SIGTERM ends it with 0.
out="$work/form.txt"
RV_ROOT="$work/alone" bash "$top/scripts/run.sh" --client --stand-alone >"$out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  catches_term "$pid" && break
  kill -0 "$pid" 2>/dev/null || { cat "$out"; echo "FAIL: the log-on form's run ended early"; exit 1; }
  sleep 0.1
done
catches_term "$pid" || { cat "$out"; echo "FAIL: the client never watched for SIGTERM"; exit 1; }
stop_and_wait "$pid" "the log-on form"
[ "$status" -eq 0 ] || { cat "$out"; echo "FAIL: the log-on form's run ended with $status"; exit 1; }
pid=
if grep -q "RVClient started" "$out"; then cat "$out"; echo "FAIL: the main window came without a log-on"; exit 1; fi
[ -f "$work/alone/System/bin/GPC.csv" ] || { echo "FAIL: no code lists in the client's root"; exit 1; }
grep -qi '^False' "$work/alone/Admin/Settings/ServerPrefs/ServerEnabled.rgf" ||
  { echo "FAIL: the stand-alone demo root enables a server"; exit 1; }

# SIGTERM while the client makes its install: the install is finished
# first, and the run still ends with 0.
mkfifo "$work/start.fifo"
RV_ROOT="$work/stopped" bash "$top/scripts/run.sh" --client --stand-alone >"$work/start.fifo" 2>&1 &
pid=$!
exec 3<"$work/start.fifo"
for _ in $(seq 600); do
  running "$pid" || break
  IFS= read -r -t 0.1 line <&3 || continue
  if [[ $line == "Making a new install"* ]]; then break; fi
done
stop_and_wait "$pid" "while making its install"
exec 3<&-
pid=
[ "$status" -eq 0 ] || { echo "FAIL: the run stopped while making its install ended with $status"; exit 1; }
[ -f "$work/stopped/System/Forms/RVMaster.rvx" ] || { echo "FAIL: the stop cut the install short"; exit 1; }

# Its account, remembered, and an Internet update today: the log-on asks nothing.
"$users_tool" "$work/alone/Admin/RVUsers.bin" "Clerk:pw-alone:admin"
today=$(( $(date +%s) / 86400 + 25569 ))
mkdir -p "$work/alone/Admin/Settings/ClientPrefs"
printf 'Float\r\n8\r\n%s\r\n' "$today" >"$work/alone/Admin/Settings/ClientPrefs/LastUpdate.rgf"
printf 'Float\r\n8\r\n%s\r\n' "$((today + 30))" >"$work/alone/Admin/Settings/ClientPrefs/UpdateReminder.rgf"
printf 'String\r\n5\r\nClerk\r\n' >"$work/alone/Admin/Settings/ClientPrefs/UserName.rgf"
RV_ROOT="$work/alone" RV_CLIENT_LOGON="Clerk:pw-alone" RV_CLIENT_DB=Demo run_and_stop stand-alone --client --stand-alone

# A new served demo root gets the demo user, which the client logs on as.

RV_ROOT="$work/served" RV_PORT=0 RV_DEMO_PASSWORD=pw-served RV_CLIENT_LOGON="Demo:pw-served" RV_CLIENT_DB=Demo \
  run_and_stop connected --client
grep -q "demo user Demo" "$work/out.txt" || { cat "$work/out.txt"; echo "FAIL: the demo user is not named"; exit 1; }
if grep -q "pw-served" "$work/out.txt"; then echo "FAIL: the run printed a password it was given"; exit 1; fi
"$users_tool" --read "$work/served/Admin/RVUsers.bin" "Demo:pw-served" | grep -q "log-on ok" ||
  { echo "FAIL: the demo user is not in the users file"; exit 1; }
# The server takes its root from RV_ROOT, not from its arguments: it is
# found by its environment; the client by its --root argument.
for other in $(pgrep -f "RVEnterpriseServer" || true); do
  # (A server of another test may end meanwhile: its environment is then gone.)
  if { tr '\0' '\n' <"/proc/$other/environ"; } 2>/dev/null | grep -qx "RV_ROOT=$work/served"; then
    echo "FAIL: the server outlived the run"
    exit 1
  fi
done
if pgrep -f "RVClient.*$work/served" >/dev/null; then
  echo "FAIL: the client outlived the run"
  exit 1
fi
[ -f "$work/served/System/bin/ISO3166.csv" ] || { echo "FAIL: no code lists in the server's root"; exit 1; }

# Without a log-on for the form, the client starts as users start it: the
# install is laid out and RavlenEnterprise starts Programs/RVClient with its
# permit, pointed at the run's server; SIGTERM ends the run, the client and
# the server with 0.  Other clients may run on this machine: a second one
# is allowed.
mkdir -p "$work/served/Admin/Settings/ClientPrefs"
printf 'String\r\n4\r\nTrue\r\n' >"$work/served/Admin/Settings/ClientPrefs/AllowMultipleInstances.rgf"
out="$work/launched.txt"
RV_ROOT="$work/served" RV_PORT=0 RV_CLIENT_PROGRAM= RV_CLIENT_LOGON= bash "$top/scripts/run.sh" --client >"$out" 2>&1 &
pid=$!
launched=
for _ in $(seq 600); do
  for entry in /proc/[0-9]*; do
    if [ "$(readlink "$entry/exe" 2>/dev/null)" == "$work/served/Programs/RVClient" ]; then launched=${entry#/proc/}; fi
  done
  [ -n "$launched" ] && catches_term "$launched" && break
  kill -0 "$pid" 2>/dev/null || { cat "$out"; echo "FAIL: the launched run ended early"; exit 1; }
  sleep 0.1
done
[ -n "$launched" ] || { cat "$out"; echo "FAIL: the launcher started no client"; exit 1; }
[ "$(tr '\0' ' ' <"/proc/$launched/cmdline")" == "$work/served/Programs/RVClient -RVLaunchPermit " ] ||
  { echo "FAIL: the launched client's command line"; exit 1; }
grep -q '^cmRemote' "$work/served/Admin/Settings/ClientPrefs/CommunicationMode.rgf" ||
  { echo "FAIL: the client is not pointed at the server"; exit 1; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { cat "$out"; echo "FAIL: the launched run ended with $status"; exit 1; }
if [ -e "/proc/$launched/exe" ]; then echo "FAIL: the launched client outlived the run"; exit 1; fi

# A wrong option gives the usage.
status=0
bash "$top/scripts/run.sh" --client --bogus >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "FAIL: a wrong option ended with $status"; exit 1; }
echo "ok"
