#!/usr/bin/env bash
# The read/write lock, the guarded lists and the trace sink under
# ThreadSanitizer, in a build of their own.
set -euo pipefail
exec "$(dirname "$0")/lib/tsan_build.sh" tsan \
  core_base_ReadWriteLockTest core_base_ThreadListTest platform_win_TraceAndNamesTest
