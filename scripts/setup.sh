#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, then configures
# and builds into build/.  Safe to run again: it installs only what is missing
# and says nothing when everything is there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

packages=(
  build-essential cmake ninja-build lld pkg-config python3 openssl
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libdeflate-dev libssl-dev libsqlite3-dev sqlite3 libzip-dev libcurl4-openssl-dev
  libxlsxwriter-dev qt6-base-dev libgl-dev
  fonts-liberation libxml2-utils qpdf poppler-utils locales systemd
  clang-14 libclang-rt-14-dev libpugixml-dev liblua5.4-dev lua5.4 python3-pil
  libfreetype-dev libfontconfig-dev libharfbuzz-dev python3-fonttools python3-reportlab python3-stdnum iso-codes
  python3-aiosmtpd python3-openpyxl
)

# The spreadsheet bridge (.xls and .xlt workbooks through a headless
# LibreOffice) and the metric twin of the default workbook font; installed
# without recommendations, which would pull in the whole office suite.
bridge_packages=(libreoffice-calc-nogui fonts-crosextra-carlito)

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_bridge < <(missing_of "${bridge_packages[@]}")
if ((${#missing[@]} + ${#missing_bridge[@]})); then
  echo "setup: installing ${missing[*]} ${missing_bridge[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if ((${#missing_bridge[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing_bridge[@]}" >/dev/null
  fi
fi

# The number and date tests compare stored texts under a German locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  if [ -f /etc/locale.gen ]; then
    $sudo_cmd sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo_cmd tee -a /etc/locale.gen >/dev/null
    $sudo_cmd locale-gen >/dev/null
  fi
fi

build=${RV_BUILD_DIR:-"$top/build"}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi

# Shows ninja's "[done/total] what" lines as one line: rewritten in place on
# a terminal, a line every tenth of the build otherwise (a CI log).  Every
# other line (a compiler's error or warning, a failed command) passes in
# full.  CMake's own steps (the check of the globbed folders, which runs
# every time, and a new configuration) are not shown, so nothing is said
# when the build is up to date.
show_progress() {
  local line done total step=0 shown=0 width
  width=$(( ${COLUMNS:-$(tput cols 2>/dev/null || echo 80)} - 1 ))
  while IFS= read -r line; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\ (.*)$ ]]; then
      done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
      if (( done == 0 )) || [[ ${BASH_REMATCH[3]} == Re-running\ CMake* || ${BASH_REMATCH[3]} == Re-checking\ globbed* ]]; then
        continue
      elif [ -t 1 ]; then
        line="setup: building [$done/$total] ${BASH_REMATCH[3]}"
        printf '\r%s\033[K' "${line:0:$width}"
        shown=1
      elif (( done * 10 >= (step + 1) * total )); then
        step=$(( done * 10 / total ))
        echo "setup: building $done/$total ($(( done * 100 / total ))%)"
      fi
    elif [[ $line != "ninja: no work to do." && $line != "-- "* ]]; then
      (( shown )) && printf '\n'
      shown=0
      printf '%s\n' "$line"
    fi
  done
  (( shown )) && printf '\n'
  return 0
}
# A failed build stops the caller.
if ! NINJA_STATUS="[%f/%t] " cmake --build "$build" -j "$(nproc)" 2>&1 | show_progress; then
  echo "setup: the build failed" >&2
  exit 1
fi
