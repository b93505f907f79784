// The server and task logs: the line format, folders made on demand, reads
// of missing files, clearing, and the case-blind list of task logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/text/DateTime.h"
#include "server/base/ServerLog.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

TEST(ServerLog, LinesCarryTheLocalTimeAndEndInCrLf) {
  // Month 3 and 32 milliseconds show the padding with zeros: "03" and "032".
  EXPECT_EQ(ServerLogTimeStamp(EncodeDateTime(2026, 3, 7, 9, 5, 4, 32)), "20260307 09:05:04:032");
  test::TempFolder folder{"rv_serverlog_"};
  TRVServerLog log(folder / "Server Logs/Server.log");
  EXPECT_EQ(log.LogName(), "Server");
  log.Append("-----Boot-----");
  // An empty text still makes a line: the stamp, the blank and CR LF.
  log.Append("");
  const std::string text = log.ReadAll();
  // regex_match must cover the whole text, so a third line or a missing CR fails too.
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{8} \d\d:\d\d:\d\d:\d{3} -----Boot-----\r\n)"
                                                R"(\d{8} \d\d:\d\d:\d\d:\d{3} \r\n)")))
      << text;
}

TEST(ServerLog, FoldersAndFilesAreMadeAgainAndClearLeavesOneLine) {
  test::TempFolder folder{"rv_serverlog_"};
  const std::string dir = folder / "logs";
  TRVServerLog log(dir + "/Update.log");
  EXPECT_EQ(log.ReadAll(), "");  // never written
  log.Append("first");
  // The same log object goes on after its folder is gone, because Append makes the folder and
  // opens the file each time.
  std::filesystem::remove_all(dir);
  log.Append("again");
  EXPECT_NE(log.ReadAll().find("again\r\n"), std::string::npos);
  EXPECT_EQ(log.ReadAll().find("first"), std::string::npos);
  log.Append("more");
  log.Clear();
  // The file now exists but is empty, which reads the same as one never written.
  EXPECT_EQ(log.ReadAll(), "");
  log.Append("only");
  const std::string text = log.ReadAll();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(ServerLog, ReadErrorsBecomeTheErrorText) {
  test::TempFolder folder{"rv_serverlog_"};
  // A folder in the log's place exists but is no regular file, so ReadAll answers its error text.
  std::filesystem::create_directories(folder / "Folder.log");
  TRVServerLog log(folder / "Folder.log");
  // rfind from position 0 matches only at the start; the reason after the prefix is left open.
  EXPECT_EQ(log.ReadAll().rfind("Error opening Log File: " + log.FileName() + "\r\n", 0), 0u);
}

TEST(ServerLogList, NamesDifferingInCaseShareTheFirstLog) {
  TRVServerLogList list;
  TRVServerLog& update = list.AddLog("Update", "/logs/Update.log");
  TRVServerLog& again = list.AddLog("UPDATE", "/logs/UPDATE.log");
  EXPECT_EQ(&update, &again);
  // The second file name was dropped with the second AddLog. No file is made under /logs, as
  // nothing is appended.
  EXPECT_EQ(again.FileName(), "/logs/Update.log");
  list.AddLog("XmlFeed", "/logs/XmlFeed.log");
  EXPECT_EQ(list.Count(), 2);
  // Index 1, since "UPDATE" added no entry of its own.
  EXPECT_EQ(list.IndexOfLog("xmlfeed"), 1);
  EXPECT_EQ(list.IndexOfLog("Backup"), -1);
}

}  // namespace
}  // namespace rv
