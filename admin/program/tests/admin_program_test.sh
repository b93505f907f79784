#!/usr/bin/env bash
# RVAdmin starts offscreen on an admin folder of its own, makes that folder
# private and waits in its log-on dialog until it is stopped.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
export QT_QPA_PLATFORM=offscreen RAVLEN_ADMIN_DIR="$work/admin" XDG_DATA_HOME="$work/data" \
  XDG_CONFIG_HOME="$work/config" RAVLEN_REGISTRY="$work/registry.ini"
status=0
timeout 3 "$program" >"$work/out.txt" 2>&1 || status=$?
if [[ $status -ne 124 ]]; then
  echo "RVAdmin ended with $status before it was stopped:"
  cat "$work/out.txt"
  exit 1
fi
mode=$(stat -c %a "$work/admin")
[[ $mode == 700 ]] || { echo "the admin folder has mode $mode"; exit 1; }
echo ok
