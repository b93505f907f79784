#!/usr/bin/env bash
# Sets the machine up, builds, and runs the server in the foreground on a
# demo install (made on first start).  Options through the environment:
#   RV_ROOT   the install's root folder (default: the registered root, else
#             the per-user default ~/.local/share/ravlen/RavlenServer/)
#   RV_PORT   the port to listen on (default: the install's ServerPort, 11000)
#   RV_BIND   the address to listen on (default 127.0.0.1: the demo's
#             built-in account has its published default password)
#   RV_NO_SETUP=1  skip the set-up and build (the programs are built)
# --client starts the server in the background and the client connected to
# it; --client --stand-alone starts the client alone on its own demo root
# (RV_ROOT, default ~/.local/share/ravlen/RavlenClient/).  Closing the
# client's window, Ctrl+C or SIGTERM ends both.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${RV_NO_SETUP:-0}" != 1 ]; then
  bash "$top/scripts/setup.sh"
fi
build=${RV_BUILD_DIR:-"$top/build"}
# --demo-pdf OUT: the demo retailer's quote sheet filled from the demo
# product, written as the PDF file OUT.
if [[ "${1:-}" == "--demo-pdf" ]]; then
  if [[ $# -ne 2 || -z "$2" ]]; then
    echo "usage: scripts/run.sh --demo-pdf OUT.pdf" >&2
    exit 2
  fi
  exec "$build/bin/RVDemoQuote" "$2"
fi
# The XML output's code lists, into an install's System/bin unless it has
# its own.
install_code_lists() {
  mkdir -p "$1/System/bin"
  for list in GPC.csv ISO3166.csv; do
    [ -e "$1/System/bin/$list" ] || cp "$build/System/bin/$list" "$1/System/bin/$list"
  done
}
client="$build/bin/RVClient"
if [[ "${1:-}" == "--client" ]]; then
  if [[ $# -gt 2 || ( $# -eq 2 && "$2" != "--stand-alone" ) ]]; then
    echo "usage: scripts/run.sh --client [--stand-alone]" >&2
    exit 2
  fi
  if [ ! -x "$client" ]; then
    echo "run.sh: $client is not built" >&2
    exit 1
  fi
  if [[ "${2:-}" == "--stand-alone" ]]; then
    root=${RV_ROOT:-"${XDG_DATA_HOME:-$HOME/.local/share}/ravlen/RavlenClient"}
    install_code_lists "$root"
    exec "$client" --stand-alone --root "$root"
  fi
fi
server="$build/bin/RVEnterpriseServer"
if [ ! -x "$server" ]; then
  echo "run.sh: $server is not built" >&2
  exit 1
fi
args=(-rs --bind "${RV_BIND:-127.0.0.1}")
[ -n "${RV_ROOT:-}" ] && args+=(--root "$RV_ROOT")
[ -n "${RV_PORT:-}" ] && args+=(--port "$RV_PORT")
registry=${RAVLEN_REGISTRY:-"${XDG_CONFIG_HOME:-$HOME/.config}/ravlen/registry.ini"}
echo "The demo logs on as RVDevAccount with the default password; change it in the"
echo "value ServerAccountPassword of [HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise]"
echo "in $registry (a clear value there is replaced by its hash at the next start)."
if [[ "${1:-}" == "--client" ]]; then
  # The server in the background; its first line says its port and root.
  log=$(mktemp)
  "$server" "${args[@]}" >"$log" 2>&1 &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; rm -f "$log"' EXIT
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
  echo "The server listens on port $port; the client connects to it. Close its window or press Ctrl+C to stop both."
  "$client" --root "$root" --server "127.0.0.1:$port" &
  client_pid=$!
  # A stop signal closes the client, which ends with 0; then the server.
  trap 'kill "$client_pid" 2>/dev/null' TERM INT
  status=0
  wait "$client_pid" || status=$?
  if [ "$status" -gt 128 ]; then
    status=0
    wait "$client_pid" || status=$?
  fi
  exit "$status"
fi
echo "Stop with Ctrl+C."
exec "$server" "${args[@]}"
