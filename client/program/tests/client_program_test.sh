#!/usr/bin/env bash
# scripts/run.sh --client --stand-alone and --client under the offscreen
# platform: the client's window comes up on the right road, and SIGTERM
# ends the run with 0 (with the server, in the connected case).
#   client_program_test.sh <source top> <build folder>
set -euo pipefail
top=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export RAVLEN_REGISTRY="$work/registry.ini" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export QT_QPA_PLATFORM=offscreen RV_NO_SETUP=1 RV_BUILD_DIR="$build"

# Starts run.sh with the given options, waits for the client's start line,
# stops the run with SIGTERM and checks that it ended with 0.
run_and_stop() {
  local expect=$1
  shift
  local out="$work/out.txt"
  bash "$top/scripts/run.sh" "$@" >"$out" 2>&1 &
  local pid=$!
  for _ in $(seq 600); do
    grep -q "RVClient started" "$out" && break
    kill -0 "$pid" 2>/dev/null || { cat "$out"; echo "FAIL: the run ended early"; exit 1; }
    sleep 0.1
  done
  grep -q "RVClient started on .* ($expect)" "$out" || { cat "$out"; echo "FAIL: no $expect client"; exit 1; }
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$out"; echo "FAIL: ended with $status"; exit 1; }
}

RV_ROOT="$work/alone" run_and_stop stand-alone --client --stand-alone
[ -f "$work/alone/System/bin/GPC.csv" ] || { echo "FAIL: no code lists in the client's root"; exit 1; }
grep -qi '^False' "$work/alone/Admin/Settings/ServerPrefs/ServerEnabled.rgf" ||
  { echo "FAIL: the stand-alone demo root enables a server"; exit 1; }

RV_ROOT="$work/served" RV_PORT=0 run_and_stop connected --client
if pgrep -f "RVEnterpriseServer.*$work/served" >/dev/null; then
  echo "FAIL: the server outlived the run"
  exit 1
fi
[ -f "$work/served/System/bin/ISO3166.csv" ] || { echo "FAIL: no code lists in the server's root"; exit 1; }

# A wrong option gives the usage.
status=0
bash "$top/scripts/run.sh" --client --bogus >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "FAIL: a wrong option ended with $status"; exit 1; }
echo "ok"
