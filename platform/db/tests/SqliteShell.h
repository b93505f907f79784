// The sqlite3 command-line shell run on a database file, for tests that
// look at what the table layer wrote from outside the program.
#pragma once

#include <string>

#include "testsupport/ShellCommand.h"

namespace rv::db {

// What the shell prints for the statements (UTF-8), errors included.  The
// statements are passed in double quotes: tests keep them free of them.
inline std::string RunSqliteShell(const std::string& file, const std::string& sql) {
  return test::RunCommand("sqlite3 -batch " + test::ShellQuote(file) + " \"" + sql + "\" 2>&1").output;
}

}  // namespace rv::db
