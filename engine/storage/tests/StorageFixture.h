// A temporary database folder for the storage tests, with the sqlite3
// shell to look at the file from outside.
#pragma once

#include "platform/db/Database.h"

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
  std::string Shell(const std::string& sql) const {
    std::string cmd = "sqlite3 -batch '" + DbFile() + "' \"" + sql + "\" 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
  }

  std::string folder_;
};

}  // namespace rv
