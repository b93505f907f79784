#!/usr/bin/env bash
# Sets the machine up, builds, and runs the server in the foreground on a
# demo install (made on first start); see usage below.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage_line="usage: scripts/run.sh [--help | --demo-pdf OUT.pdf]"
usage() {
  cat <<EOF
$usage_line
Sets the machine up, builds, and runs the server in the foreground on a demo
install, made on first start; Ctrl+C stops it.
  --demo-pdf OUT.pdf  write the demo retailer's quote sheet, filled from the
                      demo product, as the PDF file OUT.pdf instead
  --help              show this and do nothing else
Environment:
  RV_ROOT      the install's root folder (default: the registered root, else
               ~/.local/share/ravlen/RavlenServer/); a new or empty folder
               gets the demo install
  RV_PORT      the port to listen on (default: the install's ServerPort, 11000)
  RV_BIND      the address to listen on (default 127.0.0.1: the demo's
               built-in account has its published default password)
  RV_BUILD_DIR the build folder (default build/)
  RV_NO_SETUP=1  skip the set-up and build (the programs are built)
EOF
}

# The options are read before anything is set up or built.
pdf=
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
echo "Stop the server with Ctrl+C."
exec "$server" -rs
