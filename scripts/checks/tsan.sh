#!/usr/bin/env bash
# The read/write lock, the guarded lists, the trace sink and the XML DOM's
# node blocks (freed on other threads) under ThreadSanitizer, in a build of
# their own.
set -euo pipefail
exec "$(dirname "$0")/lib/tsan_build.sh" tsan \
  core_base_ReadWriteLockTest core_base_ThreadListTest platform_win_TraceAndNamesTest core_xml_NodeArenaTest
