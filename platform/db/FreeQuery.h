// What makes free SQL (the queries users and scripts write) safe to run:
// the hardening every connection gets, the read-only connection's
// authorizer and function list, and the bounds of one query.
//
// A free query may only read, may call only SQLite's core scalar,
// aggregate, date and window functions, and is bounded in time (a progress
// handler), in result size (rows and bytes, counted as they are collected)
// and in the length of any one value (SQLite's length limit, which printf
// and format are held to before they start).
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/db/Value.h"

struct sqlite3;

namespace rv::db {

// The bounds of one free query.  The defaults are generous: they stop
// runaway queries, not large reports.  The result's bytes count what it
// holds in memory; its default is the largest reply a server sends.
struct FreeQueryLimits {
  int timeLimitMs = 60000;
  std::int64_t maxRows = 2000000;
  std::int64_t maxResultBytes = std::int64_t{256} << 20;
  int maxValueBytes = 64 << 20;
};

// Every connection: defensive mode (no writable schema, no writes to shadow
// tables), no extension loading, no tokenizer pointers through SQL.
void HardenConnection(sqlite3* db);

// Makes db the read-only connection of free queries: the authorizer that
// allows reading and the listed functions only, the length limit, and the
// checked printf and format.  Raises EDbError when a function cannot be set.
void PrepareFreeQueryConnection(sqlite3* db, const FreeQueryLimits& limits);

// The running bounds of one free query on its connection, from construction
// to destruction: the progress handler watches the time, CountRow the size.
class TFreeQueryGuard {
public:
  TFreeQueryGuard(sqlite3* db, const FreeQueryLimits& limits);
  ~TFreeQueryGuard();
  TFreeQueryGuard(const TFreeQueryGuard&) = delete;
  TFreeQueryGuard& operator=(const TFreeQueryGuard&) = delete;

  // Raises EDbError naming the limit when the rows so far exceed it.
  void CountRow(const std::vector<Value>& row);
  // True once the time limit interrupted the query.
  bool expired = false;

private:
  static int Progress(void* guard);

  sqlite3* db_;
  const FreeQueryLimits& limits_;
  std::chrono::steady_clock::time_point deadline_;
  std::int64_t rows_ = 0, bytes_ = 0;
};

}  // namespace rv::db
