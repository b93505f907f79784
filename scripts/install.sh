#!/usr/bin/env bash
# Lays out an install of the built programs at <root>:
#   scripts/install.sh <root>
# A new or empty root gets the demo install first (settings, the master
# sheet and the demo database), as the programs make it.  The programs and
# libraries and the help pages go into <root>/Programs/; the launchers
# RavlenEnterprise and RVELauncher and the server bootstrap RVBootStrap go
# into <root>/System/bin/, the staging folder they refresh the programs
# from.  The root is registered as RootDir in the registry store
# ($RAVLEN_REGISTRY, else ravlen/registry.ini under $XDG_CONFIG_HOME), and
# a desktop entry that starts RavlenEnterprise is written into
# $XDG_DATA_HOME/applications/.  RV_BUILD_DIR names the build (default
# build/).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${RV_BUILD_DIR:-"$top/build"}
if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: scripts/install.sh <root>" >&2
  exit 2
fi
root=$(realpath -m -- "$1")
bin="$build/bin"
for program in RavlenEnterprise RVELauncher RVClient; do
  [[ -x "$bin/$program" ]] || { echo "install.sh: $bin/$program is not built" >&2; exit 1; }
done

# The demo install, only into a new or empty folder: anything else that is
# not an install stays as it is.
if [[ ! -d "$root/Admin/Settings" ]]; then
  if [[ -e "$root" && -n "$(ls -A -- "$root" 2>/dev/null)" ]]; then
    echo "install.sh: $root holds files but no install; choose a new or empty folder" >&2
    exit 1
  fi
  demo="$build/generated/default_root/root"
  [[ -d "$demo/Admin/Settings" ]] || { echo "install.sh: $demo is not built" >&2; exit 1; }
  mkdir -p -- "$root"
  cp -a -- "$demo/." "$root/"
fi
mkdir -p -- "$root/Programs" "$root/System/bin"

# Programs, libraries and task plug-ins; the launchers and the bootstrap live in staging.
for file in "$bin"/*; do
  name=$(basename -- "$file")
  [[ -f "$file" ]] || continue
  case "$name" in
    RavlenEnterprise | RVELauncher | RVBootStrap) cp -p -- "$file" "$root/System/bin/$name" ;;
    *.so | *.rtp) cp -p -- "$file" "$root/Programs/$name" ;;
    *) if [[ -x "$file" ]]; then cp -p -- "$file" "$root/Programs/$name"; fi ;;
  esac
done
# The help pages of the client and the administration program.
for page in "$build"/Programs/*.html; do
  if [[ -f "$page" ]]; then cp -p -- "$page" "$root/Programs/"; fi
done
# The XML output's code lists, unless the install has its own.
for list in "$build"/System/bin/*.csv; do
  [[ -f "$list" ]] || continue
  [[ -e "$root/System/bin/$(basename -- "$list")" ]] || cp -p -- "$list" "$root/System/bin/"
done

# RootDir under the product key of the registry store.
registry=${RAVLEN_REGISTRY:-"${XDG_CONFIG_HOME:-$HOME/.config}/ravlen/registry.ini"}
mkdir -p -- "$(dirname -- "$registry")"
/usr/bin/python3 - "$registry" "$root/" <<'PY'
import os, sys, tempfile
path, root = sys.argv[1], sys.argv[2]
section = "[HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise]"
lines = open(path, encoding="latin-1").read().splitlines() if os.path.exists(path) else []
out, inside, done = [], False, False
for line in lines:
    if line.startswith("["):
        if inside and not done:
            out.append("RootDir=s:" + root)
            done = True
        inside = line.strip().lower() == section.lower()
    elif inside and line.split("=", 1)[0].strip().lower() == "rootdir":
        if not done:
            out.append("RootDir=s:" + root)
            done = True
        continue
    out.append(line)
if not done:
    if not inside:
        out.append(section)
    out.append("RootDir=s:" + root)
fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path) or ".")
with os.fdopen(fd, "w", encoding="latin-1") as f:
    f.write("\n".join(out) + "\n")
os.chmod(tmp, 0o600)
os.replace(tmp, path)
PY

# The desktop entry; Exec quotes the path as the entry format asks.
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p -- "$applications"
launcher="$root/System/bin/RavlenEnterprise"
quoted=$(sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' <<<"$launcher")
cat >"$applications/ravlen-enterprise.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Ravlen Enterprise
Comment=Product master data and retailers' quote sheets
Exec="$quoted"
Terminal=false
Categories=Office;
DESKTOP
echo "Installed into $root"
