#include "platform/db/Snapshot.h"

#include "platform/db/DbError.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace rv::db {

namespace fs = std::filesystem;

namespace {

constexpr int kSnapshotAttempts = 4;
constexpr int kBusyTimeoutMs = 10000;

bool IsBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

// Closes the connection whichever way the copy ends.
struct TConnection {
  sqlite3* handle = nullptr;
  ~TConnection() { sqlite3_close_v2(handle); }
  [[noreturn]] void Fail(const char* step, const std::string& source) const {
    throw EDbError(std::string(step) + " " + source + ": " + (handle ? sqlite3_errmsg(handle) : "out of memory"),
                   handle ? sqlite3_extended_errcode(handle) : SQLITE_NOMEM);
  }
};

}  // namespace

void SnapshotFile(const std::string& sourceFile, const std::string& targetFile) {
  std::error_code error;
  fs::remove(targetFile, error);
  TConnection connection;
  if (sqlite3_open_v2(sourceFile.c_str(), &connection.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    connection.Fail("Opening the table file", sourceFile);
  sqlite3_busy_timeout(connection.handle, kBusyTimeoutMs);
  // VACUUM INTO reads the whole file under one read transaction.  Writers
  // committing all the time can still make the start of that transaction
  // busy beyond the time-out on a loaded machine; a busy start is taken
  // again from a fresh target rather than failing the copy.
  int step = SQLITE_BUSY;
  for (int attempt = 0; attempt < kSnapshotAttempts && IsBusy(step); ++attempt) {
    if (attempt > 0) {
      fs::remove(targetFile, error);
      std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.handle, "VACUUM INTO ?1", -1, &statement, nullptr) != SQLITE_OK) {
      step = sqlite3_errcode(connection.handle);
      if (IsBusy(step)) continue;
      connection.Fail("Taking a snapshot of", sourceFile);
    }
    sqlite3_bind_text(statement, 1, targetFile.c_str(), -1, SQLITE_TRANSIENT);
    step = sqlite3_step(statement);
    sqlite3_finalize(statement);
  }
  if (step != SQLITE_DONE) connection.Fail("Taking a snapshot of", sourceFile);
}

}  // namespace rv::db
