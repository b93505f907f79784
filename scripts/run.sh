#!/usr/bin/env bash
# Sets the machine up, builds, and runs the server in the foreground on a
# demo install (made on first start); see usage below.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage_line="usage: scripts/run.sh [--help | --demo-pdf OUT.pdf | --client [--stand-alone]]"
usage() {
  cat <<EOF
$usage_line
Sets the machine up, builds, and runs the server in the foreground on a demo
install, made on first start; Ctrl+C stops it.
  --demo-pdf OUT.pdf  write the demo retailer's quote sheet, filled from the
                      demo product, as the PDF file OUT.pdf instead
  --client            run the server in the background and the client
                      connected to it, started as users start it: the
                      install is laid out by scripts/install.sh and the
                      client launcher RavlenEnterprise starts the client
                      (directly when RV_CLIENT_LOGON or RV_CLIENT_PROGRAM
                      is given: the launcher passes no log-on); closing the
                      client's window, Ctrl+C or SIGTERM stops both
  --client --stand-alone
                      run the client alone, with the engine in its own
                      process, on a demo install of its own (see below)
  --help              show this and do nothing else
Environment:
  RV_ROOT      the install's root folder (default: the registered root, else
               ~/.local/share/ravlen/RavlenServer/; with --client
               --stand-alone ~/.local/share/ravlen/RavlenClient/); a new or
               empty folder gets the demo install
  RV_PORT      the port to listen on (default: the install's ServerPort, 11000)
  RV_BIND      the address to listen on (default 127.0.0.1: the demo's
               built-in account has its published default password)
  RV_BUILD_DIR the build folder (default build/)
  RV_CLIENT_PROGRAM the client program (default: bin/RVClient of the build)
  RV_CLIENT_LOGON  name:password for the client's log-on form to log on by
               itself (default: the form waits for the user)
  RV_CLIENT_DB the database the client opens by itself after the log-on
               (default: the database dialog waits for the user)
  RV_DEMO_PASSWORD the password of the demo user that --client adds to a new
               demo install (default demo)
  RV_NO_SETUP=1  skip the set-up and build (the programs are built)
EOF
}

# The options are read before anything is set up or built.
pdf=
client=
case $# in
  0) ;;
  *)
    case $1 in
      --help | -h)
        [[ $# -eq 1 ]] || { echo "$usage_line" >&2; exit 2; }
        usage
        exit 0
        ;;
      --demo-pdf)
        if [[ $# -ne 2 || -z "$2" ]]; then
          echo "usage: scripts/run.sh --demo-pdf OUT.pdf" >&2
          exit 2
        fi
        pdf=$2
        ;;
      --client)
        if [[ $# -gt 2 || ( $# -eq 2 && "$2" != "--stand-alone" ) ]]; then
          echo "usage: scripts/run.sh --client [--stand-alone]" >&2
          exit 2
        fi
        client=${2:-connected}
        ;;
      *)
        echo "run.sh: unknown option \"$1\"; $usage_line" >&2
        exit 2
        ;;
    esac
    ;;
esac

if [ "${RV_NO_SETUP:-0}" != 1 ]; then
  bash "$top/scripts/setup.sh"
fi
build=${RV_BUILD_DIR:-"$top/build"}
if [[ -n "$pdf" ]]; then
  exec "$build/bin/RVDemoQuote" "$pdf"
fi
# The XML output's code lists, into an install's System/bin unless it has
# its own.
install_code_lists() {
  mkdir -p "$1/System/bin"
  for list in GPC.csv ISO3166.csv; do
    [ -e "$1/System/bin/$list" ] || cp "$build/System/bin/$list" "$1/System/bin/$list"
  done
  # The client's help pages, which Help opens from Programs/.
  mkdir -p "$1/Programs"
  for page in "$build"/Programs/*.html; do
    if [ -e "$page" ] && [ ! -e "$1/Programs/${page##*/}" ]; then cp "$page" "$1/Programs/"; fi
  done
}
client_program=${RV_CLIENT_PROGRAM:-"$build/bin/RVClient"}
client_logon=()
if [[ -n "${RV_CLIENT_LOGON:-}" ]]; then
  client_logon=("--user=${RV_CLIENT_LOGON%%:*}" "--password=${RV_CLIENT_LOGON#*:}")
fi
# The database the client opens by itself after its log-on.
if [[ -n "${RV_CLIENT_DB:-}" ]]; then client_logon+=("--db=$RV_CLIENT_DB"); fi
if [[ -n "$client" && ! -x "$client_program" ]]; then
  echo "run.sh: $client_program is not built" >&2
  exit 1
fi
if [[ "$client" == "--stand-alone" ]]; then
  root=${RV_ROOT:-"${XDG_DATA_HOME:-$HOME/.local/share}/ravlen/RavlenClient"}
  # Only into a new folder or an install: another folder is refused by the
  # client and must stay as it is.
  if [[ ! -e "$root" || -d "$root/Admin/Settings" ]]; then install_code_lists "$root"; fi
  echo "The client runs alone on $root; close its window or press Ctrl+C to stop it."
  exec "$client_program" -RVLaunchPermit --stand-alone --root "$root" "${client_logon[@]}"
fi
# The running processes whose program is the file $1.
pids_of_program() {
  local entry
  for entry in /proc/[0-9]*; do
    [ "$(readlink "$entry/exe" 2>/dev/null)" == "$1" ] && echo "${entry#/proc/}"
  done
  return 0
}
# One value of the root's client preferences, in the folder registry's form.
set_client_pref() {
  local folder="$1/Admin/Settings/ClientPrefs"
  mkdir -p "$folder"
  printf '%s\r\n%d\r\n%s\r\n' "$3" "${#4}" "$4" >"$folder/$2.rgf"
}
# Lays the install out at root $1 (install.sh registers it, where the
# launcher and the client find it), points its client at the server on
# port $2 and starts the client through RavlenEnterprise.  client_pid is the
# client the launcher started.
start_through_launcher() {
  local root=${1%/} program before pid
  RV_BUILD_DIR="$build" bash "$top/scripts/install.sh" "$root" >/dev/null || exit 1
  set_client_pref "$root" CommunicationMode String cmRemote
  set_client_pref "$root" HostName String 127.0.0.1
  set_client_pref "$root" HostPort Integer "$2"
  program="$(realpath -m -- "$root")/Programs/RVClient"
  before=" $(pids_of_program "$program" | tr '\n' ' ') "
  "$root/System/bin/RavlenEnterprise" || exit 1
  for _ in $(seq 100); do
    for pid in $(pids_of_program "$program"); do
      [[ "$before" == *" $pid "* ]] || { client_pid=$pid; return 0; }
    done
    sleep 0.1
  done
  echo "run.sh: the launcher started no client" >&2
  exit 1
}
server="$build/bin/RVEnterpriseServer"
if [ ! -x "$server" ]; then
  echo "run.sh: $server is not built" >&2
  exit 1
fi
# The server reads RV_ROOT, RV_PORT and RV_BIND itself, so that its
# messages name them.
export RV_BIND=${RV_BIND:-127.0.0.1}
registry=${RAVLEN_REGISTRY:-"${XDG_CONFIG_HOME:-$HOME/.config}/ravlen/registry.ini"}
echo "The demo's account is RVDevAccount with the published default password ZIRK_4158;"
echo "change it in the value ServerAccountPassword of [HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise]"
echo "in $registry (a clear value there is replaced by its hash at the next start)."
if [[ "$client" == connected ]]; then
  # The server in the background; its first line says its port and root.
  log=$(mktemp)
  "$server" -rs >"$log" 2>&1 &
  server_pid=$!
  client_pid=
  # Whatever ends the run, nothing it started outlives it: the client
  # first (it may still be talking to the server), then the server.
  # (Under set -e: a process already gone must not fail the trap.)
  # (The launcher's client is no child of this shell: it is waited for by
  # watching it.)
  trap 'if [ -n "$client_pid" ]; then kill "$client_pid" 2>/dev/null || true; wait "$client_pid" 2>/dev/null || true
          for _ in $(seq 100); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done; fi
        kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -f "$log"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  for _ in $(seq 300); do
    grep -q "listening on port" "$log" && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  line=$(grep -m1 "listening on port" "$log") || { cat "$log" >&2; exit 1; }
  port=$(sed -E 's/.*listening on port ([0-9]+).*/\1/' <<<"$line")
  root=$(sed -E 's/.*, root (.*)$/\1/' <<<"$line")
  install_code_lists "$root"
  # A new demo install holds only the built-in account, which the client's
  # log-on form does not offer: it gets a demo user the client can log on as.
  if grep -q "^Making a new install" "$log"; then
    /usr/bin/python3 "$top/scripts/demo_user.py" "$port" "$root" Demo || exit 1
    if [[ -n "${RV_DEMO_PASSWORD:-}" ]]; then
      echo "The client logs on as the demo user Demo with the password RV_DEMO_PASSWORD gives."
    else
      echo "The client logs on as the demo user Demo with the password demo."
    fi
  fi
  echo "The server listens on port $port, the client connects to it; close the client's window or press Ctrl+C to stop both."
  # A stop signal closes the client, which ends with 0; then the server.
  # The trap is set before the client starts: a signal that comes as soon
  # as the client says it started must reach it.
  stop_requested=
  trap 'stop_requested=1; if [ -n "$client_pid" ]; then kill "$client_pid" 2>/dev/null || true; fi' TERM INT
  if [[ -n "${RV_CLIENT_LOGON:-}" || -n "${RV_CLIENT_PROGRAM:-}" ]]; then
    "$client_program" -RVLaunchPermit --root "$root" --server "127.0.0.1:$port" "${client_logon[@]}" &
    client_pid=$!
    status=0
    wait "$client_pid" || status=$?
    if [ "$status" -gt 128 ]; then
      status=0
      wait "$client_pid" || status=$?
    fi
    exit "$status"
  fi
  start_through_launcher "$root" "$port"
  # A stop that came while the launcher ran finds the client only now.
  if [ -n "$stop_requested" ]; then kill "$client_pid" 2>/dev/null || true; fi
  # The launcher's client is not this shell's child: it is watched until
  # it ends (the stop trap above ends it).
  while kill -0 "$client_pid" 2>/dev/null; do sleep 0.2 & wait $! || true; done
  exit 0
fi
echo "Stop the server with Ctrl+C."
exec "$server" -rs
