// A temporary database folder for the storage tests, with the sqlite3
// shell to look at the file from outside.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/tests/SqliteShell.h"
#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace rv {

class StorageFixture : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rvstoreXXXXXX";
    folder_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string DbFile() const { return folder_ + "/" + db::Database::kFileName; }

  // What the sqlite3 shell prints for the statements (UTF-8).
  std::string Shell(const std::string& sql) const { return db::RunSqliteShell(DbFile(), sql); }

  // What python3 prints (final line breaks removed) for the script, run
  // with the path of a file holding input as its argument.
  std::string Python(const std::string& script, const std::string& input) const {
    const std::string scriptFile = folder_ + "/check.py", inputFile = folder_ + "/input.bin";
    WriteFileAtomic(scriptFile, script);
    WriteFileAtomic(inputFile, input);
    std::string out;
    if (FILE* p = popen(("python3 '" + scriptFile + "' '" + inputFile + "' 2>&1").c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      EXPECT_EQ(pclose(p), 0) << out;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  std::string folder_;
};

}  // namespace rv
