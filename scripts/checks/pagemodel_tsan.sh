#!/usr/bin/env bash
# The page model under ThreadSanitizer: two threads lay out and draw pages of
# their own at once over the shared font service, in a build of their own
# with the flags of scripts/checks/tsan.sh.
set -euo pipefail
exec "$(dirname "$0")/lib/tsan_build.sh" pagemodel-tsan pagemodel_DrawThreadsTest
