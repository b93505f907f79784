// The sqlite3 command-line shell run on a database file, for tests that
// look at what the table layer wrote from outside the program.
#pragma once

#include <cstdio>
#include <string>

namespace rv::db {

// What the shell prints for the statements (UTF-8), errors included.  The
// statements are passed in double quotes: tests keep them free of them.
inline std::string RunSqliteShell(const std::string& file, const std::string& sql) {
  std::string cmd = "sqlite3 -batch '" + file + "' \"" + sql + "\" 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace rv::db
