#!/usr/bin/env bash
# Each library includes only what it links, and links only libraries above
# it in README.md's layer table (scripts/checks/lib/layer_check.py); the
# checker first proves itself on planted trees.
set -euo pipefail
top=${RV_TOP:-$(cd "$(dirname "$0")/../.." && pwd)}
python3 "$top/scripts/checks/lib/layer_check.py" --self-test
python3 "$top/scripts/checks/lib/layer_check.py" "$top"
