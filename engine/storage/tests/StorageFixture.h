// A temporary database folder for the storage tests, with the sqlite3
// shell to look at the file from outside.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/tests/SqliteShell.h"

#include <gtest/gtest.h>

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

  std::string folder_;
};

}  // namespace rv
