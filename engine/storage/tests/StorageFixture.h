// A temporary database folder for the storage tests, with the sqlite3
// shell to look at the file from outside.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/tests/SqliteShell.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace rv {

class StorageFixture : public ::testing::Test {
protected:
  std::string DbFile() const { return folder_ + "/" + db::Database::kFileName; }

  // What the sqlite3 shell prints for the statements (UTF-8).
  std::string Shell(const std::string& sql) const { return db::RunSqliteShell(DbFile(), sql); }

  // What python3 prints (final line breaks removed) for the script, run
  // with the path of a file holding input as its argument.
  std::string Python(const std::string& script, const std::string& input) const {
    const std::string scriptFile = folder_ + "/check.py", inputFile = folder_ + "/input.bin";
    WriteFileAtomic(scriptFile, script);
    WriteFileAtomic(inputFile, input);
    auto r = test::RunCommand("python3 " + test::ShellQuote(scriptFile) + " " + test::ShellQuote(inputFile) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
    return r.output;
  }

  test::TempFolder temp_{"rvstore"};
  const std::string folder_ = temp_.path();
};

}  // namespace rv
