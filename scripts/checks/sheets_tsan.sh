#!/usr/bin/env bash
# The sheet model under ThreadSanitizer: eight threads fill sheets of their
# own at once, and two calculators run side by side, in a build of their own
# with the flags of scripts/checks/tsan.sh.
set -euo pipefail
exec "$(dirname "$0")/lib/tsan_build.sh" sheets-tsan sheets_LinkThreadsTest sheets_CalculatorThreadsTest
