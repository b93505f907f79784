#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, then configures
# and builds into build/.  Safe to run again: it installs only what is missing
# and says nothing when everything is there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

packages=(
  build-essential cmake ninja-build pkg-config python3 openssl
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libdeflate-dev libssl-dev libsqlite3-dev sqlite3 libzip-dev libcurl4-openssl-dev
  libxlsxwriter-dev qt6-base-dev libgl-dev
  fonts-liberation libxml2-utils qpdf poppler-utils locales systemd
  clang-14 libclang-rt-14-dev libpugixml-dev liblua5.4-dev lua5.4 python3-pil
  libfreetype-dev libfontconfig-dev libharfbuzz-dev python3-fonttools python3-reportlab python3-stdnum iso-codes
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
cmake --build "$build" -j "$(nproc)" | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
# A failed build must stop the caller.
cmake --build "$build" -j "$(nproc)" >/dev/null
