#!/usr/bin/env bash
# Sets the machine up, builds, and runs the server in the foreground on a
# demo install (made on first start).  Options through the environment:
#   RV_ROOT   the install's root folder (default: the registered root, else
#             the per-user default ~/.local/share/ravlen/RavlenServer/)
#   RV_PORT   the port to listen on (default: the install's ServerPort, 11000)
#   RV_BIND   the address to listen on (default 127.0.0.1: the demo's
#             built-in account has its published default password)
#   RV_NO_SETUP=1  skip the set-up and build (the programs are built)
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
echo "Stop with Ctrl+C."
exec "$server" "${args[@]}"
